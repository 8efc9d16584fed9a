// Loads the client library, runs the client on this thread, unloads the library and
// checks that none of the client's threads outlived it.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The name the client gives each of its threads.
constexpr char kClientThreadName[] = "glider-thread";

int ClientThreadsRunning() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::string path = std::string("/proc/self/task/") + task->d_name + "/comm";
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      char name[32] = {};
      if (std::fgets(name, sizeof name, f)) {
        name[std::strcspn(name, "\n")] = '\0';
        if (std::strcmp(name, kClientThreadName) == 0) ++count;
      }
      std::fclose(f);
    }
  }
  closedir(tasks);
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "./libconfig.so";
  void* lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "glider-host: %s\n", dlerror());
    return 1;
  }
  using StartFn = void (*)();
  auto start = reinterpret_cast<StartFn>(dlsym(lib, "StartGlider"));
  if (!start) {
    std::fprintf(stderr, "glider-host: no StartGlider in %s\n", path);
    dlclose(lib);
    return 1;
  }
  start();
  // The client runs once per load: a second call returns at once.
  start();
  if (dlclose(lib) != 0) {
    std::fprintf(stderr, "glider-host: %s\n", dlerror());
    return 1;
  }
  // A stopped thread signals its end just before it leaves: give those a moment to go.
  int left = ClientThreadsRunning();
  for (int tries = 0; left > 0 && tries < 100; ++tries) {
    usleep(100 * 1000);
    left = ClientThreadsRunning();
  }
  if (left > 0) {
    std::fprintf(stderr, "glider-host: %d client threads still running after the library was unloaded\n",
                 left);
    return 3;
  }
  return 0;
}
