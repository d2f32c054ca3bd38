#include "cachedb/gpx_encodings.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

int XMLCALL singleByteEncodingHandler(void*, const XML_Char* name, XML_Encoding* info) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status) || converter == nullptr) return XML_STATUS_ERROR;
  if (ucnv_getMaxCharSize(converter) != 1) {
    ucnv_close(converter);
    return XML_STATUS_ERROR;
  }
  // An unmapped byte stops the conversion instead of becoming U+FFFD or U+001A.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  for (int byte = 0; byte < 256; ++byte) {
    const char in = static_cast<char>(byte);
    UChar out[4] = {};
    UErrorCode converted = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t length = ucnv_toUChars(converter, out, 4, &in, 1, &converted);
    // A single-byte encoding gives one BMP character per byte.
    info->map[byte] = U_SUCCESS(converted) && length == 1 ? static_cast<int>(out[0]) : -1;
  }
  ucnv_close(converter);
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}
