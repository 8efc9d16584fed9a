/*
 * Matches the clicked control against the link buttons by address; both site buttons open the same
 * page under the site host, and anything else is left to the caller.
 */
#include "forms/LinkButtons.h"

#include "app/Endpoints.h"
#include "app/GlobalModule.h"
#include "util/Processes.h"

bool OpenLinkPage(const CKXBaseControl* clicked, const LinkButtons& buttons) {
  if (clicked == buttons.service) {
    OpenInBrowser(endpoints::kServiceUrl);
  } else if (clicked == buttons.pay) {
    OpenInBrowser(Module().GetPayUrl());
  } else if (clicked == buttons.site || clicked == buttons.site2) {
    OpenInBrowser(std::wstring(endpoints::kSiteHost) + L"/velk/");
  } else {
    return false;
  }
  return true;
}
