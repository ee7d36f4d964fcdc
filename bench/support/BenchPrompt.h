#pragma once
// A prompt for benchmarks: every message and question is recorded and
// answered "no", so a window that would have asked the operator something
// shows up in the figures as an error instead of a hang.
#include "common/Prompt.h"

#include <QStringList>

namespace bench {

class RecordingPrompt : public QtPrompt {
public:
    QStringList shown;
    void message(Icon, const QString&, const QString& text) override { shown << text; }
    bool question(const QString&, const QString& text) override
    {
        shown << text;
        return false;
    }
};

} // namespace bench
