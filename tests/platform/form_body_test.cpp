// Which POST bodies a generated form sends byte for byte.
#include "platform/core/browser/form_body.h"

#include <gtest/gtest.h>

namespace {

TEST(FormBody, OnlyBodiesAFormWouldEncodeTheSameWayAreSendable) {
  struct Case {
    const char* body;
    bool sendable;
  };
  const Case cases[] = {
      {"k=v", true},
      {"user=a&pass=b", true},
      {"a=x+y&b=%E4%B8%AD*-._", true},  // space as '+', UTF-8 escaped in capitals
      {"empty=", true},
      {"a=x y", false},  // a form writes the space as '+'
      {"a=%7e", false},  // and hex digits in capitals
      {"a=%7E", true},   // "~" escaped, as forms do
      {"a=~", false},
      {"a=%20", false},     // and a space never as %20
      {"flag", false},      // a field always has '='
      {"=v", false},        // and a name
      {"a=1&&b=2", false},  // and no empty pairs
      {"a=%0A", false},     // line breaks are rewritten
      {"a=%FF", false},     // not UTF-8 text
      {"a=%4", false},      // a broken escape
      {"a=1&", false},
  };
  for (const Case& c : cases) EXPECT_EQ(glider::core::FormPostsUnchanged(c.body), c.sendable) << c.body;
}

}  // namespace
