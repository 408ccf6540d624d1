#pragma once
// The error domains and codes of the HTTP client. Codes follow the phone's URL-loading errors
// where the app tells failures apart by them (timeout, no connection, cancelled, refused status).
#include <string>

#include "platform/foundation/result.h"

namespace net {

// Transport failures and refused answers.
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
// A body that is not well-formed JSON (or whose top level is not an object or an array).
inline constexpr const char* kJSONErrorDomain = "NSCocoaErrorDomain";

namespace urlerror {
inline constexpr long kUnknown = -1;
inline constexpr long kCancelled = -999;
inline constexpr long kBadURL = -1000;
inline constexpr long kTimedOut = -1001;
inline constexpr long kUnsupportedURL = -1002;
inline constexpr long kCannotFindHost = -1003;
inline constexpr long kCannotConnectToHost = -1004;
inline constexpr long kNetworkConnectionLost = -1005;
inline constexpr long kHTTPTooManyRedirects = -1007;
// Asked for a cached answer only, and there was none.
inline constexpr long kResourceUnavailable = -1008;
// The host lies beyond what the process may reach (net/reach.h).
inline constexpr long kNotConnectedToInternet = -1009;
// The answer's HTTP status is not one the response serializer accepts.
inline constexpr long kBadServerResponse = -1011;
// The answer's content type is not one the response serializer accepts.
inline constexpr long kCannotDecodeContentData = -1016;
// File URLs: no such file (or a folder), and a file that may not be read.
inline constexpr long kFileDoesNotExist = -1100;
inline constexpr long kNoPermissionsToReadFile = -1102;
// The answer's body is larger than the request allows (URLRequest::maxBodySize).
inline constexpr long kDataLengthExceedsMaximum = -1103;
inline constexpr long kSecureConnectionFailed = -1200;
inline constexpr long kServerCertificateUntrusted = -1202;
// A download task could not create or write its file.
inline constexpr long kCannotCreateFile = -3000;
inline constexpr long kCannotWriteToFile = -3003;
}  // namespace urlerror

// The code of a body that could not be read as JSON, in `kJSONErrorDomain`.
inline constexpr long kJSONReadingCorruptError = 3840;

inline fnd::Error urlError(long code, std::string message) {
  return fnd::Error{kURLErrorDomain, code, std::move(message)};
}

}  // namespace net
