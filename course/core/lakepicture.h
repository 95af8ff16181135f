#pragma once
// The lake the courses are drawn on: water with its shore, the club house and its slipway, drawn
// by the program itself at the designer's client size (south at the top, as the compass shows it).
#include <QImage>

QImage MakeLakePicture();
