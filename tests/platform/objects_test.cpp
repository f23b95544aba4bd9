// Reference counts, interface queries, variants, events and streams: the object model that both
// sides of the component boundary rely on.

#include "platform/event_source.h"
#include "platform/stream.h"
#include "platform/variant.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {

// A sink that records the events it gets and can run a reaction while it is being called.
class RecordingSink final : public SingleInterfaceObject<IDispatch> {
public:
    // A new object already carries a count of one; adopt takes that count over instead of adding
    // another, which would leave the sink alive for good.
    static ComPtr<RecordingSink> create() {
        return ComPtr<RecordingSink>::adopt(new RecordingSink);
    }

    Status invoke(DispId member, InvokeKind kind, std::span<const Variant> arguments, Variant*,
                  ExceptionInfo*) override {
        EXPECT_EQ(kind, InvokeKind::Method);
        // The span only views the caller's arguments, so they are copied to outlast the call.
        // Recording comes before the reaction, so the event is kept whatever the reaction
        // disconnects.
        events.push_back({member, std::vector<Variant>(arguments.begin(), arguments.end())});
        if (reaction) reaction();
        return S_OK;
    }

    std::uint32_t count() const { return referenceCount(); }

    struct Event {
        DispId member;
        std::vector<Variant> arguments;
    };
    std::vector<Event> events;
    std::function<void()> reaction;

private:
    // Constructor and destructor are private, so tests cannot put a sink on the stack or delete it
    // directly; they go through create() and reference counts.
    RecordingSink() = default;
    ~RecordingSink() = default;
};

// An object with no dispatch interface at all.
class PlainObject final : public IUnknown {
public:
    Status queryInterface(const Guid& iid, void** object) override {
        // A successful query hands out a counted reference, a failed one clears the pointer and
        // leaves the count alone.
        if (iid == IUnknown::iid) {
            addRef();
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t addRef() override { return ++refs; }
    // Counts down but never deletes, because the tests keep this object on the stack and read refs
    // after the references are gone.
    std::uint32_t release() override { return --refs; }
    // The initial one stands for the test that declares the object, so one shared pointer makes it
    // two.
    std::uint32_t refs = 1;
};

constexpr Guid eventsIid{0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 5, 5, 5, 5}};

} // namespace

TEST(PlatformComPtr, KeepsCountsThroughCopiesQueriesAndResets) {
    auto sink = RecordingSink::create();
    EXPECT_EQ(sink->count(), 1u); // counts start at one, owned by the creator
    {
        ComPtr<RecordingSink> copy = sink;
        EXPECT_EQ(sink->count(), 2u);
        // A query for a supported interface returns a reference of its own: one for sink, one for
        // copy and one for asDispatch.
        ComPtr<IDispatch> asDispatch = copy.as<IDispatch>();
        EXPECT_TRUE(asDispatch);
        EXPECT_EQ(sink->count(), 3u);
        ComPtr<IStream> notAStream = copy.as<IStream>();
        EXPECT_FALSE(notAStream);
        EXPECT_EQ(sink->count(), 3u); // a failed query adds nothing
        // Moving hands the reference over without touching the count and leaves the source empty.
        ComPtr<IDispatch> moved = std::move(asDispatch);
        EXPECT_FALSE(asDispatch);
        EXPECT_EQ(sink->count(), 3u);
    }
    // Leaving the block released copy and moved, the two references beyond the first: 3 - 2 = 1.
    EXPECT_EQ(sink->count(), 1u);

    // Starts as a non-null value, so a query that left the out parameter untouched would be
    // noticed.
    void* raw = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(sink->queryInterface(IStream::iid, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr); // a failed query clears the out parameter

    PlainObject plain;
    {
        // share adds a reference to one that someone else owns, unlike adopt, so the count goes
        // from 1 to 2 and reset brings it back.
        auto shared = ComPtr<IUnknown>::share(&plain);
        EXPECT_EQ(plain.refs, 2u);
        shared.reset();
        EXPECT_EQ(plain.refs, 1u);
    }
}

TEST(PlatformVariant, KindsAndCoercions) {
    EXPECT_EQ(Variant().kind(), Variant::Kind::Empty);
    EXPECT_EQ(Variant(u"x").kind(), Variant::Kind::String);
    EXPECT_EQ(Variant(true).kind(), Variant::Kind::Bool);
    EXPECT_EQ(Variant(std::int32_t{7}).kind(), Variant::Kind::Int32);
    EXPECT_EQ(Variant(2.5).kind(), Variant::Kind::Double);
    // The as functions answer only for the kind actually stored; the to functions used below
    // convert.
    EXPECT_FALSE(Variant(u"7").asInt32()); // exact reads do not convert

    struct IntCase {
        Variant value;
        std::optional<std::int32_t> expected;
    };
    // Blanks around a number are accepted. True becomes -1, the variant convention for a set flag.
    // 99999999999 is beyond the 32-bit maximum of 2147483647 and gives no value instead of a
    // wrapped one, and an empty variant gives no value instead of zero.
    for (const IntCase& c : std::initializer_list<IntCase>{
             {Variant(u"50"), 50},
             {Variant(u" -7 "), -7},
             {Variant(u"2.5"), 2}, // to nearest, ties to even
             {Variant(u"3.5"), 4},
             {Variant(true), -1},
             {Variant(u"abc"), std::nullopt},
             {Variant(u""), std::nullopt},
             {Variant(u"99999999999"), std::nullopt},
             {Variant(u"\u0661"), std::nullopt}, // not ASCII
             {Variant(), std::nullopt},
         })
        EXPECT_EQ(c.value.toInt32(), c.expected);

    // Text may be a word or a number, and a nonzero number such as 2 is true. Other words give no
    // value, so a caller can report a mismatch instead of assuming false.
    EXPECT_EQ(Variant(u"false").toBool(), false);
    EXPECT_EQ(Variant(u"0").toBool(), false);
    EXPECT_EQ(Variant(std::int32_t{2}).toBool(), true);
    EXPECT_EQ(Variant(u"maybe").toBool(), std::nullopt);
    EXPECT_EQ(Variant(std::int32_t{-12}).toString(), u"-12");
    EXPECT_EQ(Variant(0.5).toString(), u"0.5");
    EXPECT_EQ(Variant(false).toString(), u"false");
}

TEST(PlatformEvents, AdviseFireUnadvise) {
    auto point = EventConnectionPoint::create(eventsIid);
    Guid iid;
    ASSERT_EQ(point->getConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, eventsIid);

    auto first = RecordingSink::create();
    auto second = RecordingSink::create();
    std::uint32_t firstCookie = 0, secondCookie = 0;
    ASSERT_EQ(point->advise(first.get(), &firstCookie), S_OK);
    ASSERT_EQ(point->advise(second.get(), &secondCookie), S_OK);
    // A connected sink gets a nonzero cookie; a refused one leaves zero, as
    // RefusesSinksWithoutDispatch shows.
    EXPECT_NE(firstCookie, 0u);
    EXPECT_NE(firstCookie, secondCookie);
    EXPECT_EQ(first->count(), 2u); // the point holds its sinks

    const Variant arguments[] = {Variant(u"ShowMsg"), Variant(u"")};
    point->fire(150, arguments);
    ASSERT_EQ(first->events.size(), 1u);
    EXPECT_EQ(first->events[0].member, 150);
    EXPECT_EQ(first->events[0].arguments,
              std::vector<Variant>(std::begin(arguments), std::end(arguments)));
    EXPECT_EQ(second->events.size(), 1u);

    EXPECT_EQ(point->unadvise(firstCookie), S_OK);
    // A cookie works once. The second attempt is refused and must not release the sink again, so
    // its count stays at the one the test holds.
    EXPECT_EQ(point->unadvise(firstCookie), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(first->count(), 1u);
    point->fire(-609, std::vector<Variant>{Variant(std::int32_t{4})});
    // Only the sink still connected gets the second event: first stays at one, second goes to two.
    EXPECT_EQ(first->events.size(), 1u);
    EXPECT_EQ(second->events.size(), 2u);
}

TEST(PlatformEvents, SinkMayDisconnectOthersWhileAnEventRuns) {
    auto point = EventConnectionPoint::create(eventsIid);
    auto first = RecordingSink::create();
    auto second = RecordingSink::create();
    std::uint32_t firstCookie = 0, secondCookie = 0;
    ASSERT_EQ(point->advise(first.get(), &firstCookie), S_OK);
    ASSERT_EQ(point->advise(second.get(), &secondCookie), S_OK);
    // The first sink lets go of everything, the source included, while it is being called.
    first->reaction = [&] {
        // Runs inside fire, after the first sink was called and before the second one's turn.
        EXPECT_EQ(point->unadvise(secondCookie), S_OK);
        EXPECT_EQ(point->unadvise(firstCookie), S_OK);
        point.reset();
    };
    // The reaction empties point while fire is still running, so the call goes through a plain
    // pointer. The test then holds no reference, and fire itself has to keep the source alive
    // until it returns.
    auto* raw = point.get();
    raw->fire(1, {});
    EXPECT_EQ(first->events.size(), 1u);
    // A sink disconnected during an event gets no call from it, so walking a copied list without
    // checking each connection again would fail here.
    EXPECT_TRUE(second->events.empty());
    // Back to the test's own reference: neither the connection point nor the running event may
    // keep one.
    EXPECT_EQ(second->count(), 1u);
}

TEST(PlatformEvents, RefusesSinksWithoutDispatch) {
    auto point = EventConnectionPoint::create(eventsIid);
    PlainObject plain;
    // Starts nonzero to show that a refused connection clears the cookie.
    std::uint32_t cookie = 99;
    EXPECT_EQ(point->advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    // The failed query for the dispatch interface must not leave a reference behind.
    EXPECT_EQ(plain.refs, 1u);
    EXPECT_EQ(point->advise(nullptr, &cookie), E_POINTER);
}

TEST(PlatformStream, ReadsWhatIsThereAndNoMore) {
    auto stream = createMemoryStream({1, 2, 3, 4, 5});
    std::uint8_t buffer[8] = {};
    std::uint32_t read = 0;
    EXPECT_EQ(stream->read(buffer, 3, &read), S_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(buffer[2], 3);
    // Two of the five bytes remain. They go to the start of the buffer again, so the last byte, 5,
    // is at index 1.
    EXPECT_EQ(stream->read(buffer, 8, &read), S_FALSE); // short read at the end
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(buffer[1], 5);
    // The request has to be cut to what remains, here nothing. Adding it to the position in 32
    // bits would wrap, 5 + 0xFFFFFFFF giving 4, and a bounds check built on that sum would pass.
    EXPECT_EQ(stream->read(buffer, 0xFFFFFFFFu, &read), S_FALSE);
    EXPECT_EQ(read, 0u);

    auto written = createMemoryStream();
    std::uint32_t count = 0;
    EXPECT_EQ(written->write("ab", 2, &count), S_OK);
    EXPECT_EQ(memoryStreamBytes(written.get()), (std::vector<std::uint8_t>{'a', 'b'}));
}
