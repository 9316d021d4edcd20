/*
 * Builds the schema from a registry filled on the spot, with no World or scene, while parsing the
 * command line only stores a closure for the caller to run later.
 */
#include "app/SchemaCommand.h"

#include <fstream>
#include <memory>

#include <CLI/CLI.hpp>

#include "app/AppContext.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneSchema.h"

namespace ys::app {

int runSchema(const std::string& outFile, std::ostream& out, std::ostream& err) {
    ComponentRegistry registry;
    registerAllComponents(registry);
    const std::string text = sceneSchema(registry).dump(2) + '\n';
    if (outFile.empty()) {
        out << text;
        return 0;
    }
    std::ofstream file(outFile, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes what is still buffered, so a full disk shows in the test below; a failed
    // open is caught there too.
    file.close();
    if (!file) {
        err << "yearshot: cannot write the schema to \"" << outFile << "\"\n";
        return 1;
    }
    return 0;
}

void addSchemaCommand(CLI::App& cli, std::ostream& out, std::ostream& err, std::function<int()>& action) {
    // Shared because parsing writes the option after this function has returned; the callback and
    // the action each hold a copy.
    auto outFile = std::make_shared<std::string>();
    CLI::App* schema = cli.add_subcommand(
        "schema", "Print the JSON Schema of scene and template files (assets/schema/scene.schema.json)");
    schema->add_option("--out", *outFile, "Write it into this file instead")->type_name("FILE");
    schema->callback([outFile, &out, &err, &action] {
        action = [outFile, &out, &err] { return runSchema(*outFile, out, err); };
    });
}

}  // namespace ys::app
