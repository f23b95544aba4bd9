// Compile speed: 10,000 lines of typical component class code (members, accessors, loops,
// conditions, calls, string building) must compile in 200 ms or less.

#include "compiler/compiler.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// One class of about 100 lines; `index` makes each class and its members distinct.
std::string classSource(int index) {
    // The name serves as class name, constructor name and value of symbolName. The path built in
    // sources() repeats the same pattern, so change both together.
    const std::string name = "Widget" + std::to_string(index);
    // index % 3 spreads the classes over the three bases that sources() defines: Widget4 extends
    // Base1. A larger divisor needs more bases there.
    std::string text = "import kit.core.*;\n"
                       "class kit.controls." +
                       name + " extends kit.core.Base" + std::to_string(index % 3) +
                       " {\n"
                       "    static var symbolName:String = \"" +
                       name +
                       "\";\n"
                       "    private var items:Array;\n"
                       "    private var selected:Number = -1;\n"
                       "    var label:String = \"\";\n";
    // Each pass adds 12 lines, so the eight methods make up 96 of the 117 lines of a class.
    for (int m = 0; m < 8; ++m) {
        const std::string id = std::to_string(m);
        text += "    function method" + id +
                "(value:Number, text:String):String {\n"
                "        var result:String = \"\";\n"
                "        for (var i:Number = 0; i < value; i++) {\n"
                "            if (i % 2 == 0 && this.items[i] != undefined) {\n"
                "                result += this.items[i].toString() + text;\n"
                "            } else {\n"
                "                result = result + \",\" + i;\n"
                "            }\n"
                "        }\n"
                "        this.dispatchEvent({type: \"change" +
                id +
                "\", target: this});\n"
                "        return result.length > 10 ? result.substring(0, 10) : result;\n"
                "    }\n";
    }
    // The accessors and the constructor add the last 15 lines. invalidate(), like dispatchEvent()
    // above, comes from the base class.
    text += "    function get value():Number { return this.selected; }\n"
            "    function set value(v:Number):Void {\n"
            "        if (v == this.selected) return;\n"
            "        this.selected = v;\n"
            "        this.invalidate();\n"
            "    }\n"
            "    function " +
            name +
            "() {\n"
            "        super();\n"
            "        this.items = [];\n"
            "        switch (symbolName) {\n"
            "        case \"a\": this.label = \"A\"; break;\n"
            "        default: this.label = symbolName;\n"
            "        }\n"
            "    }\n"
            "}\n";
    return text;
}

std::vector<ascompiler::SourceFile> sources(int& lines) {
    std::vector<ascompiler::SourceFile> files;
    for (int b = 0; b < 3; ++b)
        files.push_back({"kit/core/Base" + std::to_string(b) + ".as",
                         "class kit.core.Base" + std::to_string(b) +
                             " { function invalidate() {} function dispatchEvent(e) {} }\n"});
    // Counting starts after the bases are added, so their three lines stay out of the total.
    lines = 0;
    // Whole classes are added until the total reaches 10,000: 85 give 9,945 lines, so an 86th
    // brings it to 10,062.
    for (int i = 0; lines < 10000; ++i) {
        files.push_back({"kit/controls/Widget" + std::to_string(i) + ".as", classSource(i)});
        for (char c : files.back().text)
            lines += c == '\n';
    }
    return files;
}

void compileTenThousandLinesOfClasses(benchmark::State& state) {
    int lines = 0;
    // Built once, outside the timed loop, so generating the text is not measured and each pass
    // compiles the same files.
    const std::vector<ascompiler::SourceFile> files = sources(lines);
    for (auto _ : state) {
        auto compiled = ascompiler::compileClasses(files);
        // A failed compile ends the benchmark with its message, so a quick failure does not pass
        // for a good time.
        if (!compiled) {
            state.SkipWithError(compiled.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(compiled->size());
    }
    // A plain count of the lines compiled in one pass, 10,062, not a rate.
    state.counters["lines"] = lines;
}
BENCHMARK(compileTenThousandLinesOfClasses)->Unit(benchmark::kMillisecond);

} // namespace
