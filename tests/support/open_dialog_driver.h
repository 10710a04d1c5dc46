#pragma once
// Answers the open-picture dialog the way a user would, and closes (and records)
// every other modal window, such as error reports.
#include "tests/support/modal_catcher.h"

#include <string>

class OpenDialogDriver : public ModalCatcher {
public:
    // Chooses path in the next open dialog; an empty path cancels it.
    explicit OpenDialogDriver(std::string path);

private:
    std::string path_;
};
