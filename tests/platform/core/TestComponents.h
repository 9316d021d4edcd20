/*
 * Gives tests a component that logs its hooks, so that their order across several objects can be
 * compared as one list of strings.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/core/SceneObject.h"

namespace ys::test {

/// Writes every hook it receives into a shared journal, as "<name>:<hook>".
class Recorder : public Component {
  public:
    // Keeps a pointer to the journal, which must outlive the component because the destroyed hook
    // still writes to it.
    Recorder(std::vector<std::string>& journal, std::string name)
        : journal_(&journal), name_(std::move(name)) {}
    void created() override { note("created"); }
    void beforeFirstFrame() override { note("beforeFirstFrame"); }
    void everyFrame() override { note("everyFrame"); }
    void afterFrame() override { note("afterFrame"); }
    void appPaused(bool paused) override { note(paused ? "paused" : "resumed"); }
    void appQuit() override { note("quit"); }
    void destroyed() override { note("destroyed"); }

  private:
    void note(const char* hook) { journal_->push_back(name_ + ":" + hook); }
    std::vector<std::string>* journal_;
    std::string name_;
};

}  // namespace ys::test
