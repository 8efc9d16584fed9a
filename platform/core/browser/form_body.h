// POST bodies that a page's form can send. Engines that cannot load a request with a body
// post through a generated form, which re-encodes the fields.
#pragma once

#include <string>
#include <vector>

namespace glider::core {

// Whether a form holding body's fields posts body byte for byte: non-empty name=value
// pairs joined by '&', encoded as forms encode them (letters, digits and *-._ kept, space
// as '+', every other byte %XX in capitals), decoding to UTF-8 text without controls.
bool FormPostsUnchanged(const std::string& body);

struct FormField {
  std::string name;
  std::string value;
};
// The decoded fields of a body the form posts unchanged; false (no fields) for any other.
bool FormFields(const std::string& body, std::vector<FormField>& fields);

}  // namespace glider::core
