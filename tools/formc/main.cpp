// formc: the form compiler.
//   formc compile FORM.txt OUT.bin [--control-data OBJECT BLOCK]
//       text form to binary stream; with --control-data, the bytes of BLOCK become the
//       ControlData property (binary data) of OBJECT, after all its other properties.
//   formc dump FORM.bin [OUT.txt]
//       binary stream back to text (standard output without OUT.txt).
// `-` reads standard input or writes standard output. Exit status: 0 done, 1 for an input that
// cannot be read or used or an output that cannot be written, 2 for bad usage.

#include "framework/exceptions.h"
#include "framework/formstream/binary_reader.h"
#include "framework/formstream/binary_writer.h"
#include "framework/formstream/text_form.h"
#include "tools/common/command_line.h"
#include "tools/common/input_file.h"
#include "tools/common/output_file.h"

#include <QCoreApplication>
#include <QFile>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace framework::formstream;

// Inputs are form descriptions and settings blocks; nothing sensible is larger.
constexpr std::size_t kMaximumInputSize = std::size_t(256) << 20;

// Turns the error string of readInputFile into an exception, which main reports with status 1. The
// message already names the file, so calls to this stay outside readFrom, which would name it a
// second time. An empty file counts as an error too.
std::vector<std::uint8_t> readFile(const std::string& path) {
    tools::InputFile input = tools::readInputFile(path, kMaximumInputSize);
    if (!input.ok()) throw framework::Exception(input.error);
    // A member of a local is not moved implicitly on return; without the move the whole buffer
    // would be copied.
    return std::move(input.bytes);
}

// The counterpart of readFile: a failed write becomes an exception too, so neither command has to
// check a result.
void writeFile(const std::string& path, std::string_view bytes) {
    if (auto error = tools::writeOutputFile(path, bytes)) throw framework::Exception(*error);
}

// Searches depth first, the object itself before its children, so among equal names the first in
// that order wins; the match is exact, case included. The pointer leads into the caller's tree and
// holds only while the children vectors above it are unchanged. Null means no match.
FormObject* findObject(FormObject& object, const std::string& name) {
    if (object.name == name) return &object;
    for (FormObject& child : object.children)
        if (FormObject* found = findObject(child, name)) return found;
    return nullptr;
}

// Runs a reader over one file's bytes; its complaint names the file.
template <class Read> auto readFrom(const std::string& path, Read read) {
    // Works for parsers of either format, since the return type is deduced from the callable.
    // Other exception types pass through unchanged.
    try {
        return read();
    } catch (const framework::Exception& error) {
        throw framework::Exception(tools::displayName(path) + ": " + error.message());
    }
}

std::string fileName(const QString& argument) {
    return QFile::encodeName(argument).toStdString();
}

// `arguments` are the command's own: FORM.txt OUT.bin [BLOCK], BLOCK with --control-data only.
int compile(const tools::CommandLine& command, const QStringList& arguments) {
    const bool withBlock = command.isSet(QStringLiteral("control-data"));
    // The parser has already taken OBJECT as the option's value, wherever the option stands. From
    // "compile a.txt a.bin --control-data Movie b.bin" the three left here are a.txt, a.bin and
    // b.bin.
    if (arguments.size() != (withBlock ? 3 : 2))
        return command.usageError(withBlock ? QStringLiteral("compile --control-data OBJECT "
                                                             "needs FORM.txt OUT.bin BLOCK")
                                            : QStringLiteral("compile needs FORM.txt OUT.bin"));
    const std::string formPath = fileName(arguments[0]);
    // Kept in a named local because the view given to parseFormText points into these bytes.
    const auto text = readFile(formPath);
    FormObject form = readFrom(formPath, [&] {
        return parseFormText(
            std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    });
    if (withBlock) {
        const std::string objectName = command.value(QStringLiteral("control-data")).toStdString();
        FormObject* owner = findObject(form, objectName);
        if (!owner)
            throw framework::Exception(tools::displayName(formPath) + ": no object " + objectName);
        // Refused rather than replaced, so that the object never ends up with two properties of
        // this name.
        if (owner->property("ControlData"))
            throw framework::Exception(tools::displayName(formPath) + ": " + objectName +
                                       " already has ControlData");
        // Appending is what puts the block after the object's other properties. BLOCK is read only
        // now, once the object is known to be able to take it.
        owner->properties.push_back(
            {"ControlData", FormValue::binary(readFile(fileName(arguments[2])))});
    }
    // The stream is complete in memory before the output is opened, and opening truncates. A bad
    // form, object name or block therefore leaves an earlier OUT.bin as it was.
    const auto stream = writeFormStream(form);
    writeFile(fileName(arguments[1]),
              std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()));
    return tools::kDone;
}

int dump(const tools::CommandLine& command, const QStringList& arguments) {
    if (arguments.size() != 1 && arguments.size() != 2)
        return command.usageError(QStringLiteral("dump needs FORM.bin [OUT.txt]"));
    const std::string path = fileName(arguments[0]);
    const auto stream = readFile(path);
    // Only the reading is wrapped, as its complaints concern the input file; printing works on the
    // finished tree.
    const std::string text =
        printFormText(readFrom(path, [&] { return readFormStream(stream.data(), stream.size()); }));
    // "-" makes writeOutputFile use standard output, so a missing OUT.txt and an explicit "-"
    // behave alike.
    writeFile(arguments.size() == 2 ? fileName(arguments[1]) : std::string("-"), text);
    return tools::kDone;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    tools::CommandLine command(QStringLiteral("formc"),
                               QStringLiteral("The form compiler: a text form description to its "
                                              "binary stream, and back (a build tool)."));
    command.addOption({QStringLiteral("control-data")},
                      QStringLiteral("compile: the bytes of BLOCK become the ControlData property "
                                     "(binary data) of OBJECT, after all its other properties."),
                      QStringLiteral("OBJECT"));
    command.addArgument(QStringLiteral("COMMAND"),
                        QStringLiteral("compile FORM.txt OUT.bin [--control-data OBJECT BLOCK]: "
                                       "text to binary. dump FORM.bin [OUT.txt]: binary to text "
                                       "(standard output without OUT.txt). - reads standard input "
                                       "or writes standard output."),
                        QStringLiteral("compile|dump ARGUMENTS..."));
    if (auto exit = command.parse(application.arguments())) return *exit;
    QStringList arguments = command.arguments();
    // takeFirst also removes the command's name, so compile and dump count and index only their
    // own arguments, from 0.
    const QString name = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (name != QLatin1String("compile") && name != QLatin1String("dump"))
        return command.usageError(name.isEmpty() ? QStringLiteral("no command given")
                                                 : QStringLiteral("unknown command ") + name);
    // dump never looks at this option, so without the check it would be ignored silently.
    if (name == QLatin1String("dump") && command.isSet(QStringLiteral("control-data")))
        return command.usageError(QStringLiteral("--control-data belongs to compile"));
    // Usage errors come back from the commands as status 2; a framework::Exception from reading,
    // parsing or writing becomes one message and status 1.
    try {
        return name == QLatin1String("compile") ? compile(command, arguments)
                                                : dump(command, arguments);
    } catch (const framework::Exception& error) {
        return command.fail(error.message());
    }
}
