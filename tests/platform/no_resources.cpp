// The platform tests link no deliverable's resources: their module is empty.
#include "platform/core/resource_module.h"

const glider::core::ResourceModule& glider_resource_module() {
  static const glider::core::ResourceModule module{nullptr, 0};
  return module;
}
