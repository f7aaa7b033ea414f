#include "tabrixdb/tabrixdb.h"

namespace tabrixdb {

std::vector<std::string> CheckFile(const std::string& path) {
    return {"structural check not implemented yet: " + path};
}

}  // namespace tabrixdb
