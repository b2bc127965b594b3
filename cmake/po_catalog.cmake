# cmake -DPO=ja.po -DOUT=catalog.cpp -DNAME=kJapanese -P po_catalog.cmake: a catalog's .po as a
# table compiled into the program, for the static Windows build; the .po stays the one source
# of the texts. The strings of a .po are C string literals already, so each is copied as it is.
# Fuzzy and untranslated entries are left out, as msgfmt leaves them out.
file(STRINGS ${PO} lines ENCODING UTF-8)
set(entries "")
set(part "")
set(english "")
set(translated "")
set(fuzzy OFF)
macro(qvn_end_entry)
  # The header entry's key is the empty string.
  if(NOT english STREQUAL "" AND NOT english STREQUAL "\"\"" AND NOT translated STREQUAL ""
     AND NOT translated STREQUAL "\"\"" AND NOT fuzzy)
    string(APPEND entries "    {${english},\n     ${translated}},\n")
  endif()
  set(english "")
  set(translated "")
  set(part "")
  set(fuzzy OFF)
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^#,.*fuzzy")
    set(fuzzy ON)
  elseif(line MATCHES "^msgid (\".*\")$")
    qvn_end_entry()
    set(part english)
    set(english "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^msgstr (\".*\")$")
    set(part translated)
    set(translated "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^(\".*\")$" AND part)
    string(APPEND ${part} " ${CMAKE_MATCH_1}")
  endif()
endforeach()
qvn_end_entry()
file(WRITE ${OUT}.new "// Made from ${PO} by cmake/po_catalog.cmake; edit the .po, not this.
#include \"po/ja_catalog.h\"

namespace qvn {
namespace {

constexpr cli::CatalogEntry kEntries[] = {
${entries}};

}  // namespace

const std::span<const cli::CatalogEntry> ${NAME}{kEntries};

}  // namespace qvn
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
