/*
 * Tests the Json helpers against one shared sample object whose members cover each JSON type, plus
 * integers at and beyond a double's exact range. Required readers return their own type and throw
 * JsonError for any other type, for null and for an absent member. Optional readers return nullopt
 * for absence or null but still throw on a wrong type. It also checks isTrue, arrayOfObjects,
 * strict single-value parsing and the key-sorted compact output of compactSorted.
 */
#include "Core/Utilities/Json.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Parsed once and shared read-only by every test; 9007199254740993 is 2^53 + 1, the first integer
// a double cannot hold exactly, and max and min are the qint64 limits.
const QJsonObject sample = *Json::parseObject(R"({"s":"x","b":true,"i":42,"f":1.5,"big":9007199254740993,
    "huge":1e300,"n":null,"o":{"k":1},"a":[1],"max":9223372036854775807,"min":-9223372036854775808})");

TEST(JsonTest, ReadersAcceptTheirTypeOnly)
{
    EXPECT_EQ(Json::requiredString(sample, "s"), "x");
    EXPECT_EQ(Json::requiredBool(sample, "b"), true);
    EXPECT_EQ(Json::requiredInt(sample, "i"), 42);
    // Integers beyond a double's exact range come back exactly.
    EXPECT_EQ(Json::requiredInt(sample, "big"), 9007199254740993LL);
    EXPECT_EQ(Json::requiredInt(sample, "max"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Json::requiredInt(sample, "min"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(Json::requiredDouble(sample, "f"), 1.5);
    EXPECT_EQ(Json::requiredDouble(sample, "i"), 42.0);
    EXPECT_EQ(Json::requiredObject(sample, "o").value("k").toInt(), 1);
    EXPECT_EQ(Json::requiredArray(sample, "a").size(), 1);

    // Each reader against every member of another type, and against null and a missing member.
    using Read = std::function<void(const QString &)>;
    // Each reader is paired with the one sample key of its own type; the loop below skips that key
    // and expects a throw for every other one, including the null "n" and an absent key.
    const std::pair<const char *, Read> readers[] = {
        {"s", [](const QString &k) { Json::requiredString(sample, k); }},
        {"b", [](const QString &k) { Json::requiredBool(sample, k); }},
        {"i", [](const QString &k) { Json::requiredInt(sample, k); }},
        {"o", [](const QString &k) { Json::requiredObject(sample, k); }},
        {"a", [](const QString &k) { Json::requiredArray(sample, k); }},
    };
    for (const auto &[own, read] : readers) {
        for (const char *key : {"s", "b", "i", "o", "a", "n", "missing"}) {
            if (QLatin1String(key) != QLatin1String(own)) {
                EXPECT_THROW(read(QLatin1String(key)), Json::JsonError) << own << " read from " << key;
            }
        }
    }
    // requiredDouble stays out of the table because it also accepts the integer member "i",
    // returning 42.0.
    EXPECT_THROW(Json::requiredDouble(sample, "s"), Json::JsonError);
    // Whole numbers only, within 64 bits.
    EXPECT_THROW(Json::requiredInt(sample, "f"), Json::JsonError);
    // 1e300 is a whole number in JSON but far outside 64 bits, so it must throw rather than be
    // clamped.
    EXPECT_THROW(Json::requiredInt(sample, "huge"), Json::JsonError);
}

TEST(JsonTest, OptionalReadersTellAbsentAndNullFromAWrongType)
{
    EXPECT_EQ(Json::optionalString(sample, "missing"), std::nullopt);
    EXPECT_EQ(Json::optionalString(sample, "n"), std::nullopt);
    EXPECT_EQ(Json::optionalInt(sample, "n"), std::nullopt);
    EXPECT_EQ(Json::optionalObject(sample, "n"), std::nullopt);
    EXPECT_EQ(Json::optionalString(sample, "s"), "x");
    EXPECT_EQ(Json::optionalBool(sample, "b"), true);
    EXPECT_THROW(Json::optionalString(sample, "i"), Json::JsonError);
    EXPECT_THROW(Json::optionalBool(sample, "s"), Json::JsonError);
    EXPECT_THROW(Json::optionalInt(sample, "f"), Json::JsonError);
    EXPECT_THROW(Json::optionalArray(sample, "o"), Json::JsonError);
    EXPECT_THROW(Json::optionalDouble(sample, "b"), Json::JsonError);
}

TEST(JsonTest, IsTrueAndArrayOfObjects)
{
    const QJsonArray values =
        QJsonDocument::fromJson(R"([true,1,1.0,false,0,2,"true","1",null,{},[]])").array();
    // Only boolean true and the numbers 1 and 1.0 count as true; 2, the strings "true" and "1",
    // null and empty containers do not.
    const bool expected[] = {true, true, true, false, false, false, false, false, false, false, false};
    ASSERT_EQ(values.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < values.size(); ++i) {
        EXPECT_EQ(Json::isTrue(values[i]), expected[i]) << i;
    }

    EXPECT_EQ(Json::arrayOfObjects(QJsonArray{}), QJsonArray{});
    EXPECT_EQ(Json::arrayOfObjects(QJsonArray{QJsonObject{}, QJsonObject{{"a", 1}}})->size(), 2);
    EXPECT_EQ(Json::arrayOfObjects(QJsonArray{QJsonObject{}, 1}), std::nullopt);
    EXPECT_EQ(Json::arrayOfObjects(QJsonObject{}), std::nullopt);
    EXPECT_EQ(Json::arrayOfObjects(QJsonValue()), std::nullopt);
}

TEST(JsonTest, ParsingAndCompactSortedOutput)
{
    EXPECT_EQ(Json::parseValue("\"tok\""), QJsonValue("tok"));
    EXPECT_EQ(Json::parseValue(" 12 "), QJsonValue(12));
    EXPECT_EQ(Json::parseValue("null"), QJsonValue(QJsonValue::Null));
    // Only a single value, optionally padded with whitespace, is accepted; a second value, a
    // second document or a stray closing bracket makes the whole input fail.
    for (const char *bad : {"", "1,2", "[1] [2]", "{", "nope", "1]"}) {
        EXPECT_EQ(Json::parseValue(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(Json::parseObject("[]"), std::nullopt);
    EXPECT_EQ(Json::parseObject("1"), std::nullopt);

    QJsonObject inner;
    inner.insert("z", 1);
    inner.insert("b", QJsonArray{true, "x"});
    QJsonObject outer;
    outer.insert("y", inner);
    outer.insert("a", "é/");
    // Keys are sorted at every level, no whitespace is emitted, and the non-ASCII letter and the
    // slash appear unescaped.
    EXPECT_EQ(Json::compactSorted(outer), QByteArray(R"({"a":"é/","y":{"b":[true,"x"],"z":1}})"));
    EXPECT_EQ(Json::compactSorted(QJsonArray{outer.value("y"), 2}),
              QByteArray(R"([{"b":[true,"x"],"z":1},2])"));
}

} // namespace
