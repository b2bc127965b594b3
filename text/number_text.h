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

}  // namespace qvn
