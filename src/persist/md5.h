// Incremental MD5 (RFC 1321) over OpenSSL's digest, with the program's text
// form: 32 lowercase hexadecimal digits, "%02x" per byte in digest order.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class Md5 {
 public:
  Md5();
  ~Md5();
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void restart();
  void update(const void* data, size_t size);
  // Finishes the digest; the object must be restarted before further use.
  std::string finishHex();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};
