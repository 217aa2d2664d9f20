// Running posted operations.
#include "engine/MessageServer.h"

namespace sarnox {

bool MessageServer::post(std::unique_ptr<Operation> operation) {
    if (!operation) return false;
    return operation->execute();
}

}  // namespace sarnox
