// A native writer for the tests of the Windows build under wine (writer_lock_win32_test.cpp):
// the same writers' lock as fbedit takes here, on the folder the test names, in a process of
// its own. Talks to the test through files in that folder.
//
//   writer_lock_probe hold FOLDER     takes the lock, writes FOLDER/native-held, holds it until
//                                     FOLDER/native-release appears (at most 20 s)
//   writer_lock_probe try FOLDER      writes "held", "busy" or "failed" to FOLDER/native-result
//                                     after waiting up to 300 ms for the lock
//   writer_lock_probe count FOLDER N  N times: under the lock, reads the number in FOLDER/count
//                                     and writes it back one higher; then FOLDER/native-done
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "datafiles/writer_lock.h"

namespace {

void Put(const std::string& path, const std::string& text) {
  std::ofstream(path + ".part") << text;
  std::rename((path + ".part").c_str(), path.c_str());
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

int main(int argc, char** argv) {
  using datafiles::WriterLock;
  if (argc < 3) return 2;
  const std::string mode = argv[1], folder = argv[2];
  if (mode == "hold") {
    const WriterLock lock = WriterLock::Acquire(folder);
    if (!lock.held()) return 1;
    Put(folder + "/native-held", "y");
    for (int i = 0; i < 400 && !Exists(folder + "/native-release"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
  }
  if (mode == "try") {
    const WriterLock lock = WriterLock::Acquire(folder, std::chrono::milliseconds(300));
    Put(folder + "/native-result",
        lock.held() ? "held" : lock.status() == WriterLock::Status::Busy ? "busy" : "failed");
    return 0;
  }
  if (mode == "count" && argc == 4) {
    const int rounds = std::atoi(argv[3]);
    for (int i = 0; i < rounds; ++i) {
      const WriterLock lock = WriterLock::Acquire(folder);
      if (!lock.held()) return 1;
      long n = 0;
      std::ifstream(folder + "/count") >> n;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a writer's time between read and write
      std::ofstream(folder + "/count", std::ios::trunc) << n + 1;
    }
    Put(folder + "/native-done", "y");
    return 0;
  }
  return 2;
}
