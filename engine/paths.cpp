#include "engine/paths.h"

#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path Root = ".";

char32_t LowerCodePoint(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;  // А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Ѐ..Џ, Ё among them
  return c;
}

// Splits UTF-8 into code points; malformed bytes pass through as themselves.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0xC0 && b < 0xE0 && i + 1 < s.size()) {
      out += static_cast<char32_t>(((b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
      i += 2;
    } else {
      out += b;
      ++i;
    }
  }
  return out;
}

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  return parts;
}

bool IsDriveLetter(std::string_view s) {
  return s.size() == 2 && s[1] == ':' &&
         ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

bool IsInside(const fs::path& p, const fs::path& root) {
  std::error_code ec;
  const fs::path full = fs::weakly_canonical(p, ec);
  if (ec) return false;
  const fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return false;
  auto [rootEnd, fullIt] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  return rootEnd == base.end();
}

}  // namespace

void SetDataRoot(const fs::path& root) { Root = root; }
const fs::path& DataRoot() { return Root; }

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  const std::u32string x = Decode(a), y = Decode(b);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (LowerCodePoint(x[i]) != LowerCodePoint(y[i])) return false;
  return true;
}

bool IsPlainComponent(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || IsDriveLetter(name)) return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::optional<fs::path> ResolvePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return std::nullopt;
  std::vector<std::string> parts = SplitComponents(path);
  if (parts.empty()) return std::nullopt;
  if (IsDriveLetter(parts.front())) return std::nullopt;

  fs::path cur = Root;
  bool exists = true;   // once a component is missing, nothing below it can exist
  bool linked = false;  // a component is a symbolic link: only then can the path leave the root
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == ".." || part.find('\0') != std::string::npos) return std::nullopt;
    if (!exists) {
      cur /= part;
      continue;
    }
    std::error_code ec;
    std::string name = part;
    fs::file_status status = fs::symlink_status(cur / part, ec);
    if (!fs::exists(status)) {
      name.clear();
      for (fs::directory_iterator it(cur, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string found = it->path().filename().string();
        if (SameNameIgnoringCase(found, part)) {
          name = found;
          status = it->symlink_status(ec);
          if (ec) linked = true;  // not known to be a plain entry: followed at the end
          break;
        }
      }
      if (name.empty()) {
        exists = false;
        name = part;
      }
    }
    cur /= name;
    if (exists && fs::is_symlink(status)) {
      linked = true;
      exists = fs::exists(cur, ec);
    }
  }
  // Without a link on the way every component is an entry of the folder before it, so the path
  // stays under the root as written; a link is followed to see where it leads.
  if (linked && !IsInside(cur, Root)) return std::nullopt;
  return cur;
}
