// Checks of a downloaded package and the start of the suite's installer.
//
// A package is trusted only when its SHA-256 equals the descriptor's value and
// a detached signature over it (the file "<package>.sig" from the same server
// folder) verifies with the suite's own public key, which is installed with the
// suite and never comes from the server. The installer is started from the
// private temporary folder it was downloaded into, with an argument vector
// (no shell) and nothing of ours inherited.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// 0 with the digest as 64 lower-case hexadecimal digits, or -1 (hex empty).
int computeFileSha256(const std::string& path, std::string& hex);

enum class PackageCheck {
  Ok,
  HashNotComputed,   // the file cannot be read
  ChecksumMismatch,  // no checksum in the descriptor, or another one
  BadSignature,      // no signature, or one that does not verify with the suite's key
};
const char* packageCheckText(PackageCheck check);

// The descriptor value is compared byte for byte (no case folding).
PackageCheck checkPackage(const std::string& path, const QString& expectedChecksum,
                          const std::string& signaturePath, const std::string& publicKeyPemPath);

// The local file name for a descriptor's Path: its last component, or nothing
// when the path is empty, absolute, has a drive letter or a backslash, or
// climbs with "..": a path the server sends can never name a file outside the
// download folder.
std::optional<QString> packageLocalName(const QString& descriptorPath);

// Starts `path` with the single argument "silent=true", not waited for: 0, or
// the Win32 number of the reason it could not start. The file (ours, in the
// private folder) is made executable for its owner first.
uint32_t startInstaller(const std::string& path);
