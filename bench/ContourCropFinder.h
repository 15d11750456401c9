// The peer of the crop and block searches: a contour crop finder built on OpenCV. Grey, a
// threshold against the lid, a morphological close, external contours, and of each big enough
// one its minimum-area rectangle's corners (on pixel edges, as the truth is).
#pragma once
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "MacTypes.h"

using ContourQuad = std::vector<cv::Point2d>;

inline std::vector<ContourQuad> ContourCropFinder(const UInt8* rgb, int width, int height, int lidThreshold,
                                                  double minArea) {
  cv::Mat image(height, width, CV_8UC3, const_cast<UInt8*>(rgb));
  cv::Mat grey, objects;
  cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
  cv::threshold(grey, objects, lidThreshold, 255, cv::THRESH_BINARY_INV);
  cv::morphologyEx(objects, objects, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, {5, 5}));
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(objects, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  std::vector<ContourQuad> out;
  for (const auto& c : contours) {
    if (cv::contourArea(c) < minArea) continue;
    cv::Point2f box[4];
    cv::minAreaRect(c).points(box);
    ContourQuad q;
    // Box points lie on pixel centres; the truth on pixel edges.
    for (const cv::Point2f& p : box) q.emplace_back(p.x + 0.5, p.y + 0.5);
    out.push_back(q);
  }
  return out;
}
