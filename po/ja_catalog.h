// qvn-check's Japanese messages as a table, made from ja.po at build time (po/CMakeLists.txt).
#pragma once

#include <span>

#include "cli/messages.h"

namespace qvn {

extern const std::span<const cli::CatalogEntry> kJapaneseCatalog;

}  // namespace qvn
