// The single-byte encodings a GPX file may declare beyond the four expat
// knows itself (windows-1252, ISO-8859-15, KOI8-R, ...), looked up in ICU.
// Multi-byte encodings other than UTF-8 and UTF-16 are refused as before.
#pragma once

#include <expat.h>

// expat's unknown-encoding handler: fills the byte map of a single-byte
// encoding ICU knows; a byte the encoding leaves unmapped is a malformed
// byte for the parser.
int XMLCALL singleByteEncodingHandler(void* data, const XML_Char* name, XML_Encoding* info);
