/*
 * Checks whether a URL-encoded form body comes back byte for byte when decoded into fields and
 * encoded again. FormFields splits the body on '&', decodes each name=value pair, re-encodes it
 * and keeps the fields only when the rebuilt text equals the body. FormPostsUnchanged runs that
 * check alone.
 */
#include "platform/core/browser/form_body.h"

#include "platform/core/text/utf.h"

namespace glider::core {

namespace {

bool Kept(unsigned char c) {
  // Letters, digits and *-._ stay as they are, a space becomes '+', and any other byte becomes %XX
  // in upper case: "a b/" encodes to "a+b%2F".
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

std::string FormEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (Kept(c)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The decoded text; false when it is not what a form field can hold.
bool FormDecode(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // A '%' needs two hex digits after it, so "%4" at the end fails.
      if (i + 2 >= text.size()) return false;
      int hi = HexDigitValue(text[i + 1]), lo = HexDigitValue(text[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  // Control characters and text that is not valid UTF-8 are refused.
  for (unsigned char c : out)
    if (c < 0x20 || c == 0x7F) return false;
  bool valid = true;
  Utf8ToWide(out, &valid);
  return valid;
}

}  // namespace

bool FormFields(const std::string& body, std::vector<FormField>& fields) {
  fields.clear();
  std::string encoded;
  size_t start = 0;
  // The <= lets a trailing '&' produce a last, empty pair; it has no '=' and stops the loop. An
  // empty body gives no fields and returns false.
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    size_t eq = pair.find('=');
    FormField field;
    if (eq == std::string::npos || eq == 0 || !FormDecode(pair.substr(0, eq), field.name) ||
        !FormDecode(pair.substr(eq + 1), field.value))
      break;
    if (!encoded.empty()) encoded += '&';
    encoded += FormEncode(field.name) + "=" + FormEncode(field.value);
    fields.push_back(std::move(field));
    start = end + 1;
  }
  // A body that does not round-trip is refused: "a=%41" decodes to "A" and re-encodes as "a=A",
  // and lower-case hex fails the same way.
  if (encoded != body) fields.clear();
  return !fields.empty();
}

bool FormPostsUnchanged(const std::string& body) {
  std::vector<FormField> fields;
  return FormFields(body, fields);
}

}  // namespace glider::core
