// Started by the process tests: writes what it was given and who it runs as to
// the file named by its first argument.
#include <dirent.h>
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ofstream out(std::string(argv[1]) + ".tmp");
  for (int i = 2; i < argc; ++i) out << "arg " << argv[i] << "\n";
  for (char** e = environ; *e; ++e) out << "env " << *e << "\n";
  out << "uid " << ::getuid() << "\n" << "gid " << ::getgid() << "\n";
  gid_t groups[64];
  const int n = ::getgroups(64, groups);
  for (int i = 0; i < n; ++i) out << "group " << groups[i] << "\n";
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd)) out << "cwd " << cwd << "\n";
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') {
        char target[4096] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        (void)!::readlink(link.c_str(), target, sizeof target - 1);
        out << "fd " << target << "\n";
      }
    ::closedir(d);
  }
  out.close();
  // Appears complete or not at all.
  return std::rename((std::string(argv[1]) + ".tmp").c_str(), argv[1]) == 0 ? 0 : 1;
}
