#pragma once

#include <cstddef>

#include "net/DownloadUrlToFile.h"

// One HTTP transfer as the web plug-in (libcurl) makes it: the program opens
// the plug-in the first time a link is fetched, so that starting does not
// load libcurl and the many libraries it brings (TLS, Kerberos, LDAP, SSH).

// Takes the next piece of the body; answers how much it kept, anything less
// than count ends the transfer.
using TWebBodySink = std::size_t (*)(const char* data, std::size_t count, void* sink);

// The plug-in's entry point: fetches url (http and https, redirects to them
// only, within limits) and hands its body to write with sink. True when the
// whole body came with a 2xx status.
using TWebTransferEntry = bool (*)(const char* url, const TDownloadLimits& limits, TWebBodySink write, void* sink);
