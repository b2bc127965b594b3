// The command's texts in the user's language. Each is written in English where it is used and
// looked up in the catalog that the program's main() installs; without one, or without an entry,
// the English text is shown. Depends on nothing.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qvn::cli {

class Catalog {
 public:
  virtual ~Catalog() = default;
  // The translation of `english`, or empty when the catalog has none.
  virtual std::string_view find(std::string_view english) const = 0;
};

// The catalog every later tr() reads; nullptr for English. It must outlive the command.
void use_catalog(const Catalog* catalog);

std::string_view tr(std::string_view english);

// `pattern` with "%1" ... "%9" replaced by the arguments, so that a translation may put them in
// the order its language wants; "%%" is one "%".
std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);

// The English pattern translated, then formatted.
inline std::string trf(std::string_view english, std::initializer_list<std::string_view> args) {
  return format(tr(english), args);
}

// A catalog compiled into the program: pairs of English and translated text.
struct CatalogEntry {
  std::string_view english;
  std::string_view translated;
};

class TableCatalog final : public Catalog {
 public:
  explicit TableCatalog(std::span<const CatalogEntry> entries) : entries_(entries) {}
  std::string_view find(std::string_view english) const override;

 private:
  std::span<const CatalogEntry> entries_;
};

}  // namespace qvn::cli
