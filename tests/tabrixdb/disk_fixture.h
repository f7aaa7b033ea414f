// Handler tests on disks in memory that lose power or fail at a chosen
// point of the work.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "catalogue_fixture.h"
#include "tabrixdb/testing/file_systems.h"

namespace tabrixdb::test {

class DiskTest : public CatalogueTest {
  protected:
    // A disk kept until the test ends (the handler may hold files on it
    // when an assertion ends the test early).
    PowerLossFileSystem& Disk(std::uint64_t seed = 1) {
        disks_.push_back(std::make_unique<PowerLossFileSystem>(seed));
        return *disks_.back();
    }
    // The disk as the next start finds it after a failure on `fs`: a new
    // one holding what the power loss kept, or `fs` with its failures ended.
    PowerLossFileSystem* AfterFailure(PowerLossFileSystem* fs) {
        if (!fs->PowerLost()) {
            fs->FailAt(-1, PowerLossFileSystem::Failure::kNone);
            return fs;
        }
        std::map<std::string, std::uint64_t> inodes;
        const auto kept = fs->AfterPowerLoss(&inodes);
        PowerLossFileSystem* after = &Disk();
        after->SetFiles(kept, inodes);
        return after;
    }
    std::vector<std::unique_ptr<PowerLossFileSystem>> disks_;
};

}  // namespace tabrixdb::test
