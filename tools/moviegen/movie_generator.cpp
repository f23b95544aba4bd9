/*
 * Assembles the whole movie in one pass and returns its bytes. Fonts come first, then the class
 * clips, the component symbols and their registration, the stage, and last the frame scripts. That
 * order matters because later steps use the ids and classes of earlier ones. All steps add to one
 * movie builder, and without a script compiler the same path runs but adds no actions.
 */
#include "tools/moviegen/movie_generator.h"

#include "swf/builder.h"
#include "tools/moviegen/component_symbols.h"
#include "tools/moviegen/glyph_outlines.h"
#include "tools/moviegen/movie_sources.h"
#include "tools/moviegen/stage.h"

namespace moviegen {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Only the name written into the movie; the outlines come from whichever font file the options
// give.
const char* const embeddedFontName = "Liberation Sans";
const char* const deviceFontName = "_sans";
const char* const packagePrefix = "__Packages.";

class Generator {
public:
    // Keeps a reference to the options, which must outlive the generator. The stage of 11000 by
    // 8000 twips is 550 by 400 pixels.
    Generator(const GeneratorOptions& options)
        : m_options(options), m_sources(options.sourceDir), m_movie(7, {0, 11000, 0, 8000}, 12)
    {
    }

    engine::Result<Bytes> run()
    {
        m_movie.setBackgroundColor({0xFF, 0xFF, 0xFF, 255});

        // A font with a name but no glyphs: the player draws its text with a system font.
        swf::FontSpec device;
        device.name = deviceFontName;
        const std::uint16_t deviceFont = m_movie.defineFont(device);
        // Only the caption's characters are embedded, so a changed caption also needs its glyphs
        // in the font file.
        ENGINE_TRY_ASSIGN(const swf::FontSpec embedded,
                          loadFontSubset(m_options.fontPath, embeddedFontName, focusCaption()));
        const StageFonts fonts{.embeddedFontId = m_movie.defineFont(embedded),
                               .embeddedFontAscent = embedded.ascent};

        // Must come before the registration below, whose scripts refer to these classes by name;
        // init scripts run in the order they stand in the movie.
        ENGINE_TRY(defineKitClasses());
        ENGINE_TRY_ASSIGN(const Bytes stop, compile("stop", "stop();"));
        const auto symbols = defineComponentSymbols(m_movie, deviceFont, stop);
        ENGINE_TRY(registerComponents(symbols));

        ENGINE_TRY(buildStage(m_movie, symbols, fonts, [this](const std::string& name) {
            return constructScript(name);
        }));
        // Frame actions belong to the frame that the next showFrame ends, so they are added before
        // it.
        ENGINE_TRY(addFrameScripts());
        m_movie.showFrame();
        return m_movie.write();
    }

private:
    bool withScripts() const { return m_options.compiler != nullptr; }

    // Empty when scripts are left out.
    engine::Result<Bytes> compile(const std::string& name, const std::string& source)
    {
        if (!withScripts()) return Bytes{};
        return m_options.compiler->compileScript(name, source);
    }

    // Each class in the init script of an empty clip exported as "__Packages." and its name, in
    // the order the compiler gives: every class after the class it extends.
    engine::Result<void> defineKitClasses()
    {
        ENGINE_TRY_ASSIGN(const auto classes, m_sources.kitClasses());
        // Without scripts the clips are still defined and exported, only with no init script
        // attached.
        if (!withScripts()) {
            for (const KitClass& kitClass : classes) definePackageClip(kitClass.name);
            return {};
        }
        std::vector<ClassSource> sources;
        for (const KitClass& kitClass : classes) sources.push_back({kitClass.file, kitClass.source});
        ENGINE_TRY_ASSIGN(auto compiled, m_options.compiler->compileClasses(sources));
        // The clip is defined while the arguments are evaluated, so it stands in the movie before
        // the init script that names its id.
        for (ClassInitScript& script : compiled)
            m_movie.doInitAction(definePackageClip(script.name), std::move(script.actions));
        return {};
    }

    std::uint16_t definePackageClip(const std::string& className)
    {
        const std::uint16_t clip = m_movie.defineSprite(swf::TimelineBuilder{});
        m_movie.exportAssets(clip, packagePrefix + className);
        return clip;
    }

    // For the label the script reads Object.registerClass("Label", mx.controls.Label); and is
    // attached to the label's own symbol. Every linkage name must be in symbols, as at() throws
    // for a missing one.
    engine::Result<void> registerComponents(const std::map<std::string, std::uint16_t>& symbols)
    {
        for (const ComponentSymbol& component : componentSymbols()) {
            const std::string source = "Object.registerClass(\"" + component.linkage + "\", " +
                                       component.className + ");\n";
            ENGINE_TRY_ASSIGN(Bytes actions, compile("register " + component.linkage, source));
            if (withScripts()) m_movie.doInitAction(symbols.at(component.linkage), std::move(actions));
        }
        return {};
    }

    // Three outcomes: an error, no value when scripts are left out, or the compiled script. The
    // stage builder calls this back with the name of the script it wants.
    engine::Result<std::optional<Bytes>> constructScript(const std::string& name)
    {
        if (!withScripts()) return std::optional<Bytes>();
        const std::string file = "construct/" + name + ".as";
        ENGINE_TRY_ASSIGN(const std::string source, m_sources.stageScript(file));
        ENGINE_TRY_ASSIGN(Bytes actions, compile(file, source));
        return std::optional<Bytes>(std::move(actions));
    }

    // The accessibility scripts, one DoAction each in file-name order, then the main script.
    engine::Result<void> addFrameScripts()
    {
        if (!withScripts()) return {};
        ENGINE_TRY_ASSIGN(const auto accessibility, m_sources.stageScriptsIn("accessibility"));
        // Only numbers the scripts, from 1, in the name handed to the compiler, since the sources
        // arrive without their file names.
        int index = 0;
        for (const std::string& source : accessibility) {
            ENGINE_TRY_ASSIGN(Bytes actions,
                              compile("accessibility script " + std::to_string(++index), source));
            m_movie.doAction(std::move(actions));
        }
        // Added last because the actions of a frame run in order, so the main script starts after
        // the accessibility scripts have run.
        ENGINE_TRY_ASSIGN(const std::string main, m_sources.stageScript("main.as"));
        ENGINE_TRY_ASSIGN(Bytes actions, compile("main.as", main));
        m_movie.doAction(std::move(actions));
        return {};
    }

    const GeneratorOptions& m_options;
    MovieSources m_sources;
    swf::MovieBuilder m_movie;
};

} // namespace

// Each call uses a new generator, so nothing carries over between movies and the options need to
// live only for the call.
engine::Result<Bytes> generateMovie(const GeneratorOptions& options)
{
    return Generator(options).run();
}

} // namespace moviegen
