#pragma once

// A scratch folder of the fuzz target's own, which is the working directory
// only while an input runs: libFuzzer's own paths are relative to the folder
// it was started in.

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzzscratch {

struct Folder {
    std::filesystem::path home;
    std::filesystem::path path;

    // A new folder named after the target and this process.
    explicit Folder(const std::string& name)
        : home(std::filesystem::current_path()),
          path(std::filesystem::temp_directory_path() / ("sorlith-" + name + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
};

class InFolder {
public:
    explicit InFolder(const Folder& folder) : _folder(folder) { std::filesystem::current_path(folder.path); }
    ~InFolder() { std::filesystem::current_path(_folder.home); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    const Folder& _folder;
};

} // namespace fuzzscratch
