// How far apart two descriptions of a nodal plane with its slip are: the
// larger of the angles between their normals and between their slip vectors,
// in degrees. (s, 90, r) and (s + 180, 90, -r) describe the same plane and
// slip, so a pair whose normal and slip are both reversed counts as the same.
// Used to tell where a listed second plane is not the auxiliary plane.
#pragma once

namespace pelvaro::formats {

double PlaneDifferenceDegrees(double strike1, double dip1, double rake1, double strike2, double dip2, double rake2);

}  // namespace pelvaro::formats
