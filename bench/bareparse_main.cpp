// kestrava-bareparse FILE: expat alone over FILE in 16382-byte chunks with
// empty start, end and character-data handlers, as a whole process. It is
// the floor that whole-process runs of kestrava-cli are compared with.
#include <expat.h>

#include <cstdio>
#include <vector>

namespace {

void XMLCALL emptyStart(void*, const XML_Char*, const XML_Char**) {}
void XMLCALL emptyEnd(void*, const XML_Char*) {}
void XMLCALL emptyCharacterData(void*, const XML_Char*, int) {}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrava-bareparse FILE\n");
    return 1;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 2;
  }
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetElementHandler(parser, emptyStart, emptyEnd);
  XML_SetCharacterDataHandler(parser, emptyCharacterData);
  std::vector<char> chunk(16382);
  bool ok = true;
  for (bool done = false; !done && ok;) {
    size_t got = std::fread(chunk.data(), 1, chunk.size(), in);
    done = got < chunk.size();
    ok = XML_Parse(parser, chunk.data(), static_cast<int>(got), done ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
  }
  XML_ParserFree(parser);
  std::fclose(in);
  return ok ? 0 : 2;
}
