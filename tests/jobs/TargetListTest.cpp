// Target lists: replacing by name, per-shot copies and their removal.
#include "jobs/TargetList.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

std::unique_ptr<TargetDescription> target(const char* name, int multiplicity = 1, QStringList shots = {})
{
    auto t = std::make_unique<TargetDescription>();
    t->name = t->model = QLatin1String(name);
    t->targetMultiplicity = multiplicity;
    t->shots = shots;
    return t;
}

QStringList names(const TargetList& list)
{
    QStringList out;
    for (const auto& t : list)
        out << t->name + (t->isClone ? QStringLiteral("'") : QString());
    return out;
}

} // namespace

TEST(TargetList, SplitPerShotKeepsShotsWithTheirPositions)
{
    TargetList list;
    list.push_back(target("A", 2, {"a1"}));
    list.push_back(target("B", 1, {"b1"}));
    splitTargetsPerShot(list, false);
    EXPECT_EQ(names(list), (QStringList{"A", "A'", "B"}));
    EXPECT_EQ(list[0]->shots, QStringList{"a1"});
    EXPECT_EQ(list[1]->shots, QStringList{"b1"});
    EXPECT_EQ(list[2]->shots, QStringList{"b1"});

    // Splitting again starts from the charts, not from the copies.
    splitTargetsPerShot(list, true);
    EXPECT_EQ(names(list), (QStringList{"A", "A'", "A'", "A'", "B", "B'"}));

    dropClonedTargets(list);
    EXPECT_EQ(names(list), (QStringList{"A", "B"}));

    TargetList zero;
    zero.push_back(target("Z", 0));
    splitTargetsPerShot(zero, true);
    EXPECT_EQ(names(zero), (QStringList{"Z", "Z'"}));

    // However many shots a description claims, and doubled, the copies stay bounded.
    TargetList many;
    many.push_back(target("M", std::numeric_limits<int32_t>::max()));
    splitTargetsPerShot(many, true);
    EXPECT_EQ(many.size(), size_t(2 * TargetDescription::kMaxTargetMultiplicity));
}

TEST(TargetList, AddReplacesEveryDescriptionOfTheName)
{
    TargetList list;
    list.push_back(target("A"));
    list.push_back(target("B"));
    list.push_back(target("A"));
    auto fresh = target("A", 3);
    TargetDescription* added = addTarget(list, std::move(fresh));
    EXPECT_EQ(names(list), (QStringList{"B", "A"}));
    EXPECT_EQ(list.back().get(), added);
    EXPECT_EQ(added->targetMultiplicity, 3);
    EXPECT_EQ(findTargetByName(list, QStringLiteral("A")), added);
    EXPECT_EQ(findTargetByName(list, QStringLiteral("a")), nullptr);
    EXPECT_EQ(filterTargetsByName(list, QStringLiteral("B")).size(), 1u);

    list[0]->TargetVendor = QStringLiteral("Tessaro custom");
    EXPECT_EQ(findTargetByVendor(list, QStringLiteral("Tessaro custom")), list[0].get());
    removeTargetsByName(list, QStringLiteral("B"));
    EXPECT_EQ(names(list), QStringList{"A"});
}

TEST(TargetList, TextsLeaveCopiesOutOfTheJobFile)
{
    TargetList list;
    list.push_back(target("A", 2));
    splitTargetsPerShot(list, false);
    const QString job = targetsToJobXml(list, QString(), QString());
    EXPECT_EQ(job.count(QStringLiteral("<targetdescription>")), 1);
    EXPECT_TRUE(job.startsWith(QStringLiteral("\t<Targets>\n")));
    const QString ui = targetsXml(list, 1);
    EXPECT_EQ(ui.count(QStringLiteral("</target>\n")), 2);
    EXPECT_TRUE(ui.contains(QStringLiteral("<target current='true'>\n    <name>A</name>\n    <index>1</index>")));

    TargetList copy = copyTargets(list);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_NE(copy[0].get(), list[0].get());
    EXPECT_TRUE(copy[1]->isClone);
}
