#pragma once
// The jobs' own pictures (JobPictures.qrc: the picture of a chart that has
// none), linked in from this static library only once somebody asks for them.

void initJobPictures();
