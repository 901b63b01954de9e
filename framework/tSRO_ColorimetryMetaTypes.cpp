#include "framework/tSRO_ColorimetryMetaTypes.h"

void tSRO_registerColorimetryMetaTypes()
{
    qRegisterMetaType<tSRO_ColorimetryIF::dE_type>("tSRO_ColorimetryIF::dE_type");
    qRegisterMetaType<tSRO_ColorimetryIF::eIlluminant>("tSRO_ColorimetryIF::eIlluminant");
}
