// The colorimetry enums are known to Qt by their names, so queued signals
// (which copy their arguments through the meta-type of each parameter's
// type name) and QVariants can carry them.
#include "framework/tSRO_ColorimetryMetaTypes.h"

#include <gtest/gtest.h>

#include <QVariant>

TEST(ColorimetryMetaTypes, KnownByNameAndCopiedAsQueuedArguments)
{
    tSRO_registerColorimetryMetaTypes();
    tSRO_registerColorimetryMetaTypes();

    const int illuminant = QMetaType::type("tSRO_ColorimetryIF::eIlluminant");
    const int formula = QMetaType::type("tSRO_ColorimetryIF::dE_type");
    ASSERT_NE(illuminant, int(QMetaType::UnknownType));
    ASSERT_NE(formula, int(QMetaType::UnknownType));
    EXPECT_EQ(illuminant, qMetaTypeId<tSRO_ColorimetryIF::eIlluminant>());
    EXPECT_EQ(formula, qMetaTypeId<tSRO_ColorimetryIF::dE_type>());

    // What a queued connection does with an argument: copy it by its type id.
    const tSRO_ColorimetryIF::eIlluminant d65 = tSRO_ColorimetryIF::ill_D65;
    void* copy = QMetaType::create(illuminant, &d65);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*static_cast<tSRO_ColorimetryIF::eIlluminant*>(copy), tSRO_ColorimetryIF::ill_D65);
    QMetaType::destroy(illuminant, copy);

    const QVariant v = QVariant::fromValue(tSRO_ColorimetryIF::ill_FL3_7);
    EXPECT_EQ(v.value<tSRO_ColorimetryIF::eIlluminant>(), tSRO_ColorimetryIF::ill_FL3_7);
    EXPECT_EQ(QVariant::fromValue(tSRO_ColorimetryIF::dECMC).value<tSRO_ColorimetryIF::dE_type>(),
              tSRO_ColorimetryIF::dECMC);
}
