// formc: the form compiler.
//   formc compile FORM.txt OUT.bin [--control-data OBJECT BLOCK]
//       text form to binary stream; with --control-data, the bytes of BLOCK become the
//       ControlData property (binary data) of OBJECT, after all its other properties.
//   formc dump FORM.bin [OUT.txt]
//       binary stream back to text (standard output without OUT.txt).

#include "framework/exceptions.h"
#include "framework/formstream/binary_reader.h"
#include "framework/formstream/binary_writer.h"
#include "framework/formstream/text_form.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace framework::formstream;

// Inputs are form descriptions and settings blocks; nothing sensible is larger.
constexpr std::size_t kMaximumInputSize = 256u << 20;

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw framework::Exception("cannot open " + path);
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    if (size > kMaximumInputSize) throw framework::Exception(path + " is too large");
    in.seekg(0);
    std::vector<std::uint8_t> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (!in) throw framework::Exception("cannot read " + path);
    return bytes;
}

void writeFile(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) throw framework::Exception("cannot write " + path);
}

FormObject* findObject(FormObject& object, const std::string& name) {
    if (object.name == name) return &object;
    for (FormObject& child : object.children)
        if (FormObject* found = findObject(child, name)) return found;
    return nullptr;
}

int compile(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2 && arguments.size() != 5) return -1;
    if (arguments.size() == 5 && arguments[2] != "--control-data") return -1;
    const auto text = readFile(arguments[0]);
    FormObject form =
        parseFormText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
    if (arguments.size() == 5) {
        FormObject* owner = findObject(form, arguments[3]);
        if (!owner) throw framework::Exception(arguments[0] + " has no object " + arguments[3]);
        if (owner->property("ControlData"))
            throw framework::Exception(arguments[3] + " already has ControlData in " +
                                       arguments[0]);
        owner->properties.push_back({"ControlData", FormValue::binary(readFile(arguments[4]))});
    }
    const auto stream = writeFormStream(form);
    writeFile(arguments[1], stream.data(), stream.size());
    return 0;
}

int dump(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1 && arguments.size() != 2) return -1;
    const auto stream = readFile(arguments[0]);
    const std::string text = printFormText(readFormStream(stream.data(), stream.size()));
    if (arguments.size() == 2)
        writeFile(arguments[1], text.data(), text.size());
    else
        std::cout << text;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + std::min(argc, 2), argv + argc);
    const std::string command = argc >= 2 ? argv[1] : "";
    try {
        int result = -1;
        if (command == "compile") result = compile(arguments);
        if (command == "dump") result = dump(arguments);
        if (result >= 0) return result;
    } catch (const framework::Exception& error) {
        std::cerr << "formc: " << error.message() << "\n";
        return 1;
    }
    std::cerr << "usage: formc compile FORM.txt OUT.bin [--control-data OBJECT BLOCK]\n"
                 "       formc dump FORM.bin [OUT.txt]\n";
    return 2;
}
