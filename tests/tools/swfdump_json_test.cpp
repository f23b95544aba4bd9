// swfdump --json is always valid JSON: over every recorded conformance movie, and over strings
// that are not UTF-8, which follow the documented rule (well-formed UTF-8 as is, every other byte
// as the Latin-1 character of the same number).

#include "swf/action_assembler.h"
#include "swf/builder.h"
#include "tool_process.h"
#include "tools/swfdump/json_text.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

// Qt's `emit` keyword would swallow ActionAssembler::emit.
#undef emit

namespace {

using tooltest::builtProgram;
using tooltest::run;

TEST(SwfdumpJson, TextFollowsTheDecodingRule) {
    // The expected text is written as code points, one per rejected byte. In "cut short before
    // ascii", E2 82 lacks its third byte, so both become U+00E2 and U+0082; x stays, and decoding
    // picks up again, so C3 A9 is one U+00E9. In "overlong slash", C0 AF would decode to '/' in a
    // lax decoder, but must give two characters.
    const struct {
        const char* name;
        std::string bytes;
        QString text;
    } cases[] = {
        {"ascii", "plain", QStringLiteral("plain")},
        {"two-byte sequence", "caf\xc3\xa9", QStringLiteral("caf\u00e9")},
        {"four-byte sequence", "\xf0\x9f\x8e\xac", QString::fromUtf8("\xf0\x9f\x8e\xac")},
        {"latin-1 bytes", "caf\xe9 \xff", QStringLiteral("caf\u00e9 \u00ff")},
        {"overlong slash", "\xc0\xaf", QStringLiteral("\u00c0\u00af")},
        {"encoded surrogate", "\xed\xa0\x80", QStringLiteral("\u00ed\u00a0\u0080")},
        {"past U+10FFFF", "\xf4\x90\x80\x80", QStringLiteral("\u00f4\u0090\u0080\u0080")},
        {"cut short at the end", "a\xe2\x82", QStringLiteral("a\u00e2\u0082")},
        {"cut short before ascii", "\xe2\x82x\xc3\xa9", QStringLiteral("\u00e2\u0082x\u00e9")},
        {"lone continuation", "\x80", QStringLiteral("\u0080")},
        {"control characters", "a\x01\tb", QStringLiteral("a\u0001\tb")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(swfdump::jsonText(c.bytes), c.text) << c.name;
}

TEST(SwfdumpJson, StringsThatAreNotUtf8StayValidJson) {
    swf::MovieBuilder movie(5, {0, 2000, 0, 2000}, 12);
    swf::ActionAssembler actions;
    // One string with each kind of trouble: E9 alone is not UTF-8, C3 A9 is, FF never is, and the
    // quote and the backslash must be escaped in JSON.
    actions.push({swf::PushValue::ofString("caf\xe9 \xc3\xa9 \xff\"\\")})
        .emit(swf::ActionCode::Trace);
    auto bytes = actions.finish();
    ASSERT_TRUE(bytes.ok());
    movie.frameLabel("label \xfe\x80").doAction(*bytes).showFrame();
    auto file = movie.write();
    ASSERT_TRUE(file.ok());

    // The size is passed along because a movie holds zero bytes, at which a plain C string would
    // end.
    const auto dump = run(builtProgram("swfdump"), {"--json", "-"},
                          {.input = QByteArray(reinterpret_cast<const char*>(file->data()),
                                               qsizetype(file->size()))});
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    QJsonParseError error;
    // The parser refuses ill-formed UTF-8 as well as bad syntax, so this one check covers both the
    // escaping and the encoding of the output.
    const QJsonDocument document = QJsonDocument::fromJson(dump.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // Both stay empty when their tag is not found, and the comparisons below then fail.
    QString label, pushed;
    for (const QJsonValue& tag : document.object()[QStringLiteral("tags")].toArray()) {
        const QJsonObject object = tag.toObject();
        if (object[QStringLiteral("name")] == QStringLiteral("FrameLabel"))
            label = object[QStringLiteral("label")].toString();
        // The push was assembled first, so it is action 0 and the trace follows it. A missing key
        // gives an undefined value and so an empty string, not a crash.
        if (object[QStringLiteral("name")] == QStringLiteral("DoAction"))
            pushed = object[QStringLiteral("actions")][0][QStringLiteral("text")].toString();
    }
    EXPECT_EQ(label, QStringLiteral("label \u00fe\u0080"));
    // The lone E9 and the pair C3 A9 both end as U+00E9. Only this part is compared, so how the
    // listing quotes the string is left open.
    EXPECT_TRUE(pushed.contains(QStringLiteral("caf\u00e9 \u00e9 \u00ff"))) << pushed.toStdString();
}

TEST(SwfdumpJson, EveryConformanceMovieGivesValidJson) {
    const QDir root(QStringLiteral(MOVIEHOST_SHARED_DIR "/conformance/avm1"));
    if (!root.exists()) GTEST_SKIP() << "no conformance data beside the project";
    int movies = 0;
    for (const QString& group : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir cases(root.filePath(group));
        for (const QString& entry : cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString movie = cases.filePath(entry + QStringLiteral("/main.swf"));
            // A case folder without a main.swf is passed over and not counted.
            if (!QFile::exists(movie)) continue;
            ++movies;
            const auto dump = run(builtProgram("swfdump"), {"--json", movie});
            // A damaged movie still prints what was read, as JSON.
            EXPECT_NE(dump.exitCode, 2) << movie.toStdString();
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(dump.out, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError)
                << movie.toStdString() << ": " << error.errorString().toStdString();
            // Holds for damaged movies too: the list of tags has to be there even when reading
            // stopped early.
            EXPECT_TRUE(document.object().contains(QStringLiteral("tags"))) << movie.toStdString();
        }
    }
    // If the folder exists but holds no movie, the loops check nothing; the count turns that into
    // a failure.
    EXPECT_GT(movies, 0);
}

} // namespace
