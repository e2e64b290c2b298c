#include "app/update/package_check.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <QStringList>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/process.h"

namespace {
constexpr size_t kHashBlockBytes = 1048576;
// A signed package is read whole for the signature check; larger files are refused.
constexpr std::streamoff kMaxSignedBytes = std::streamoff(1) << 31;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

bool readWhole(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxSignedBytes) return false;
  out.resize(static_cast<size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size)) || size == 0;
}

bool signatureVerifies(const std::string& path, const std::string& signaturePath, const std::string& keyPath) {
  std::unique_ptr<FILE, FileCloser> keyFile(std::fopen(keyPath.c_str(), "rbe"));
  if (!keyFile) return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      PEM_read_PUBKEY(keyFile.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
  if (!key) return false;
  std::vector<unsigned char> signature, data;
  if (!readWhole(signaturePath, signature) || signature.empty() || !readWhole(path, data)) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 hashes internally and takes no digest; other key types sign SHA-256.
  const bool edwards = EVP_PKEY_is_a(key.get(), "ED25519") || EVP_PKEY_is_a(key.get(), "ED448");
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, edwards ? nullptr : EVP_sha256(), nullptr, key.get()) != 1)
    return false;
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}
}  // namespace

int computeFileSha256(const std::string& path, std::string& hex) {
  hex.clear();
  if (path.empty()) return -1;
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
  if (!file) return -1;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return -1;
  std::vector<unsigned char> block(kHashBlockBytes);
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), file.get());
    if (got > 0 && EVP_DigestUpdate(ctx.get(), block.data(), got) != 1) return -1;
    if (got < block.size()) {
      if (std::ferror(file.get())) return -1;
      break;
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) return -1;
  static const char kDigits[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kDigits[digest[i] >> 4]);
    hex.push_back(kDigits[digest[i] & 0xF]);
  }
  return 0;
}

const char* packageCheckText(PackageCheck check) {
  switch (check) {
    case PackageCheck::Ok: return "ok";
    case PackageCheck::HashNotComputed: return "hash not computed";
    case PackageCheck::ChecksumMismatch: return "checksum mismatch";
    case PackageCheck::BadSignature: return "signature not valid";
  }
  return "";
}

PackageCheck checkPackage(const std::string& path, const QString& expectedChecksum,
                          const std::string& signaturePath, const std::string& publicKeyPemPath) {
  std::string hex;
  if (computeFileSha256(path, hex) != 0) return PackageCheck::HashNotComputed;
  if (expectedChecksum.isEmpty() || expectedChecksum.toUtf8().toStdString() != hex)
    return PackageCheck::ChecksumMismatch;
  if (!signatureVerifies(path, signaturePath, publicKeyPemPath)) return PackageCheck::BadSignature;
  return PackageCheck::Ok;
}

std::optional<QString> packageLocalName(const QString& descriptorPath) {
  if (descriptorPath.isEmpty() || descriptorPath.startsWith(QLatin1Char('/')) ||
      descriptorPath.contains(QLatin1Char('\\')) || descriptorPath.contains(QLatin1Char(':')))
    return std::nullopt;
  const QStringList parts = descriptorPath.split(QLatin1Char('/'));
  for (const QString& part : parts)
    if (part == QLatin1String("..")) return std::nullopt;
  const QString name = parts.last();
  if (name.isEmpty() || name == QLatin1String(".")) return std::nullopt;
  return name;
}

uint32_t startInstaller(const std::string& path) {
  ::chmod(path.c_str(), 0700);
  kwplat::SpawnRequest request;
  request.program = path;
  request.args = {"silent=true"};
  request.detached = true;
  return kwplat::spawnProcess(request);
}
