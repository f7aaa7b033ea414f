// The peak resident memory of a keyword step as the program's undo history
// makes it, and of its undo and redo, each part on its own: the peak is set
// back to the memory in use before each part (/proc/self/clear_refs), then
// read (VmHWM). Run by peak_memory.py, or by hand:
//
//   BUILD/benchmarks/memory/history_peak CATALOGUE.DAT OLD NEW
//
// Renames keyword OLD to NEW as the Rename Keyword dialog does (the plan,
// then History::make), undoes it and makes it again. Prints one line per
// part: what, its peak in MiB, its seconds (tab-separated); the first line
// is the process after opening the catalogue, its baseline.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/MessageBox.h"
#include "store/Catalogue.h"
#include "store/FileHandler.h"
#include "store/History.h"
#include "store/Maintenance.h"

namespace {

double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The peak from here on starts at the memory in use now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <typename Part>
bool Measure(const char* what, Part part) {
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = part();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::cout << what << '\t' << PeakMiB() << '\t' << took.count() << std::endl;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: history_peak CATALOGUE.DAT OLD NEW\n";
        return 2;
    }
    platform::StderrMessageBoxService boxes;
    platform::SetMessageBoxService(&boxes);
    if (!store::StartFileHandler().ok())
        return 1;
    store::Catalogue::Opened opened = store::Catalogue::Open(0, argv[1]);
    if (!opened.value)
        return 1;
    store::Catalogue& catalogue = *opened.value;
    store::History history(catalogue);
    Measure("opened (the baseline)", [] { return true; });
    bool ok = Measure("plan of the rename", [&] {
        auto plan = store::PlanKeywordRename(catalogue, argv[2], argv[3]);
        if (!plan.status.ok() || plan.value.problem != store::PlanProblem::Ready)
            return false;
        // As the dialog does: the plan's change goes into the history.
        return history.make(std::move(plan.value.changes), "Rename Keyword").done();
    });
    ok = ok && Measure("undo", [&] { return history.undo().done(); });
    ok = ok && Measure("redo", [&] { return history.redo().done(); });
    ok = ok && Measure("close", [&] { return catalogue.close().ok(); });
    store::StopFileHandler();
    return ok ? 0 : 1;
}
