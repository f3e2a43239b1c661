// The error-message task: one process-wide object, made on first use, that stands for a save-data
// error message on screen. While it is busy the "memcard delete" state holds off asking the
// save-data manager again.
#pragma once

#include "core/Types.h"

class ErrorMessageTask {
public:
    static ErrorMessageTask& instance();

    u8 busy = 0; // 1 while a message is up; clear after creation
};
