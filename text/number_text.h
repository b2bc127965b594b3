// Numbers as the program writes them into its files and controls; depends on nothing.
#pragma once

#include <string>

namespace qvn {

// A sign position (blank or "-"), at most 6 significant digits with an E exponent where needed,
// and one trailing blank: 3 gives " 3 ", 1234567 gives " 1.23457E+06 ".
void append_number_text(std::string& out, float value);
// As above with at most 15 significant digits and a D exponent of three digits.
void append_number_text(std::string& out, double value);

std::string number_text(float value);
std::string number_text(double value);

// Number text without its blanks: 5 gives "5", 0.5 gives ".5", -2 gives "-2".
std::string plain_number_text(float value);

// A serial number as the report writes it: whole numbers with all their digits (" 1234567 "),
// every other value as the number text of its single-precision value.
void append_serial_text(std::string& out, double value);
std::string plain_serial_text(double value);

}  // namespace qvn
