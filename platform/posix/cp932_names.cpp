#include "platform/posix/cp932_names.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <stdexcept>

#include "text/utf8.h"

namespace qvn {
namespace {

iconv_t open_iconv(const char* to, const char* from) {
  // glibc tells a converter module that could not be loaded for want of memory as EINVAL, the
  // same as a conversion it does not know: a second try tells the two apart where the memory
  // has come back.
  for (int attempt = 0; attempt < 2; ++attempt) {
    iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1)) return cd;  // NOLINT(performance-no-int-to-ptr)
    if (errno == ENOMEM) throw std::bad_alloc();
  }
  throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
}

std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Converts as much as it can; stops at the first byte sequence that it cannot convert and
// returns true there, with `in` pointing at it.
bool convert(iconv_t cd, std::string_view& in, std::string& out) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  while (src_left > 0) {
    std::array<char, 256> buf{};
    char* dst = buf.data();
    std::size_t dst_left = buf.size();
    const std::size_t done = iconv(cd, &src, &src_left, &dst, &dst_left);
    out.append(buf.data(), static_cast<std::size_t>(dst - buf.data()));
    if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
      in = std::string_view(src, src_left);
      return true;
    }
  }
  in = {};
  return false;
}

}  // namespace

Cp932Names::Cp932Names() : to_cp932_(open_iconv("CP932", "UTF-8")) {
  try {
    to_utf8_ = open_iconv("UTF-8", "CP932");
  } catch (...) {
    iconv_close(to_cp932_);
    throw;
  }
}

Cp932Names::~Cp932Names() {
  iconv_close(to_cp932_);
  iconv_close(to_utf8_);
}

std::string Cp932Names::to_cp932(std::string_view native) {
  if (is_ascii(native) || !is_utf8(native)) return std::string(native);
  std::string out;
  out.reserve(native.size());
  std::string_view rest = native;
  while (convert(to_cp932_, rest, out)) {
    out.push_back('?');
    rest.remove_prefix(utf8_length(static_cast<unsigned char>(rest[0])));
  }
  return out;
}

void Cp932Names::to_cp932(std::string_view native, std::string& out,
                          std::vector<std::size_t>& starts) {
  out.clear();
  starts.clear();
  if (is_ascii(native) || !is_utf8(native)) {
    out.assign(native);
    for (std::size_t i = 0; i <= native.size(); ++i) starts.push_back(i);
    return;
  }
  for (std::size_t i = 0; i < native.size();) {
    const std::size_t n = utf8_length(static_cast<unsigned char>(native[i]));
    std::string_view character = native.substr(i, n);
    if (convert(to_cp932_, character, out)) out.push_back('?');
    starts.resize(out.size(), i);
    i += n;
  }
  starts.push_back(native.size());
}

std::string Cp932Names::to_native(std::string_view cp932) {
  if (is_ascii(cp932)) return std::string(cp932);
  std::string out;
  std::string_view rest = cp932;
  if (convert(to_utf8_, rest, out)) return std::string(cp932);
  return out;
}

}  // namespace qvn
