#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"

// Listens to the application log. When an error escapes an operation it writes a
// snapshot of the game state into the crash-report metadata and then frees every
// guard flag, so the controls work again after the interrupted operation.
class ExceptionManager : public engine::ComponentBase<ExceptionManager> {
  public:
    void awake() override;

    // Writes the snapshot for an exception entry; ignores every other level.
    static void HandleException(engine::LogLevel type, const std::string& logString,
                                const std::string& stackTrace);
};
