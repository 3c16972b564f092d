/*
 * Tests the reflection search from its tables up to the commands. It checks the size of the fixed
 * ray direction set, how a maximum order is split between image sources and traced rays, parsing
 * of the typed order, and the order chosen for a clicked point. The path kernels run on box rooms
 * and are checked against the image-source lattice, straight unfolded rays and the 4V/S mean free
 * path. The search over loudspeakers must give byte-identical records on one thread or several,
 * and must keep its partial paths on cancel. The commands load the found paths into the model,
 * link them and sort them by time.
 */
#include "design/acoustics/reflection_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/geometry.h"
#include "framework/model/layers.h"
#include "tests/design/acoustics/ray_fixtures.h"
#include "tests/support/fake_services.h"
#include "tests/support/message_recorder.h"

namespace {

// ---- The direction set and the orders ----

TEST(RayDirectionTest, TheSetHoldsItsRaysAtTheirLength) {
  // Spacing 1 and the mean-free-path spacing give 61198 and 239 directions respectively.
  EXPECT_EQ(CountRayDirections(1, 1), 61198);
  EXPECT_EQ(CountRayDirections(kMeanFreePathRaySpacing, kMeanFreePathRaySpacing), 239);
  const RayDirectionTables& tables = RayDirections();
  // Rows 0 and 200, where the sine is zero, take 400 steps. Any other row i takes trunc(1 /
  // sin(0.9 i degrees)), so row 100, at 90 degrees, takes 1.
  EXPECT_EQ(tables.steps[0], 400);
  EXPECT_EQ(tables.steps[200], 400);
  EXPECT_EQ(tables.steps[1], 63);  // 1 / sin(0.9 degrees) = 63.66
  EXPECT_EQ(tables.steps[100], 1);
  EXPECT_EQ(tables.steps[199], 63);
  // Every direction has length 1000, whatever its row and column.
  for (const auto& [i, j] : std::vector<std::pair<int, int>>{{1, 0}, {100, 100}, {57, 399}}) {
    const Vec3d d = RayDirection(i, j);
    EXPECT_NEAR(std::sqrt(Dot(d, d)), 1000.0, 1e-3);
  }
  EXPECT_NEAR(RayDirection(100, 100).z, 1000.0, 1e-3);  // 90 degrees off x, 90 degrees about it
}

TEST(SearchOrderTest, OrdersSplitBetweenImageSourcesAndRays) {
  struct Case {
    int faces, maxOrder;
    int imageOrder, lowestTraced;
    bool rays;
  };
  // Each case reads as faces, maxOrder, imageOrder, lowestTraced, rays. More faces lower the image
  // order: 3 for 2000 faces and 2 for 2002. Rays take the orders above the image order. When the
  // image order reaches maxOrder no rays are traced, and a maxOrder of 1 gives a lowest traced
  // order of 0.
  const Case cases[] = {
      {20, 10, 7, 8, true},   {6, 40, 14, 15, true},  {2000, 40, 3, 4, true}, {2002, 40, 2, 3, true},
      {2, 40, 40, 40, false}, {5000, 2, 2, 2, false}, {6, 1, 1, 0, false},    {16000, 1, 1, 0, false},
  };
  for (const Case& c : cases) {
    const RaySearchOrders orders = SplitSearchOrders(c.faces, c.maxOrder);
    EXPECT_EQ(orders.maxOrder, c.maxOrder) << c.faces << " " << c.maxOrder;
    EXPECT_EQ(orders.imageOrder, c.imageOrder) << c.faces << " " << c.maxOrder;
    EXPECT_EQ(orders.lowestTracedOrder, c.lowestTraced) << c.faces << " " << c.maxOrder;
    EXPECT_EQ(orders.TracesRays(), c.rays) << c.faces << " " << c.maxOrder;
  }
}

TEST(SearchOrderTest, TheTypedOrderIsAnIntegerFromOneToForty) {
  // Values are held within 1 to 40, a leading space is accepted, reading stops at a comma, and
  // overflow gives 40. Empty or non-numeric text gives no order and the invalid-entry message.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"3", 3},   {"0", 1},           {"-5", 1},  {"abc", std::nullopt},       {"99", 40}, {" 12", 12},
      {"7,9", 7}, {"", std::nullopt}, {"40", 40}, {"99999999999999999999", 40}};
  for (const auto& [text, order] : cases) {
    MessageRecorder messages;
    EXPECT_EQ(ParseMaxOrder(text), order) << text;
    EXPECT_EQ(messages.texts(), order ? std::vector<std::string>{} : std::vector<std::string>{kInvalidEntryMessage})
        << text;
  }
}

TEST(SearchOrderTest, TheClickedPointOrderFallsWithFacesAndSpeakers) {
  // The cases fit trunc(10 / ln(faces x speakers)) held within 1 to 3. For example, 30 x 2 gives
  // 10 / ln 60 = 2.44, so 2. A product of 0 or 1 lands at a bound.
  const std::tuple<int, int, int> cases[] = {{30, 2, 2}, {10000, 3, 1}, {1, 1, 3}, {6, 1, 3}, {200, 1, 1}, {0, 3, 1}};
  for (const auto& [faces, speakers, order] : cases)
    EXPECT_EQ(PointSearchOrder(faces, speakers), order) << faces << " x " << speakers;
}

// ---- The kernels ----

class SearchKernelTest : public RayDesignTest {
 protected:
  // The table is rebuilt from the current model on each call, so objects added between calls are
  // seen.
  const CalcFaceTable& Faces() {
    BuildCalcFaceTable(faces_, gObjects.model, gMaterials.project);
    SortCalcFaces(faces_);
    return faces_;
  }
  PathSearch Search(Vec3d target) {
    PathSearch search;
    PreparePathSearch(search, Faces(), target);
    return search;
  }
  // The paths of one loudspeaker at `source` to `target`.
  std::vector<PathRecord> Paths(Vec3d source, Vec3d target, RaySearchOrders orders) {
    // The search's own count must match the number of records it encoded.
    PathSearch search = Search(target);
    SearchSpeakerPaths(search, source, orders);
    EXPECT_EQ(search.pathCount, DecodePathRecords(search.paths).size());
    return DecodePathRecords(search.paths);
  }
  // With all three fields equal, no orders are left above the image order, so no rays are traced.
  static RaySearchOrders ImageOrders(int order) { return {order, order, order}; }
  static int CountWithReflections(const std::vector<PathRecord>& paths, int n) {
    return int(std::count_if(paths.begin(), paths.end(), [n](const PathRecord& p) { return p.reflections == n; }));
  }

  CalcFaceTable faces_;
};

// Where the image i of a point at s lies along an axis of length l: the
// point mirrored |i| times in the walls 0 and l.
double ImageCoordinate(int i, double l, double s) { return i % 2 == 0 ? i * l + s : (i + 1) * l - s; }

// In a box every image-source path is a point of the mirror lattice, so path lengths per order
// must match the lattice distances.
TEST_F(SearchKernelTest, ShoeboxPathsAreTheImageLattice) {
  const Vec3d size{7, 5, 3}, source{1.3, 1.7, 1.1}, target{5.2, 3.4, 1.9};
  AddBoxRoom(ToVertex(size));
  constexpr int kOrder = 6;
  const std::vector<PathRecord> paths = Paths(source, target, ImageOrders(kOrder));

  // The lattice: per order n, the distances from the target to the images
  // (i, j, l) with |i| + |j| + |l| = n.
  std::map<int, std::vector<double>> lattice;
  // Enumerates every image (i, j, l) within the order, with the order counted as |i| + |j| + |l|.
  for (int i = -kOrder; i <= kOrder; ++i)
    for (int j = -kOrder; j <= kOrder; ++j)
      for (int l = -kOrder; l <= kOrder; ++l) {
        const int n = std::abs(i) + std::abs(j) + std::abs(l);
        if (n > kOrder) continue;
        const Vec3d image{ImageCoordinate(i, size.x, source.x), ImageCoordinate(j, size.y, source.y),
                          ImageCoordinate(l, size.z, source.z)};
        lattice[n].push_back(Distance(image, target));
      }
  // 377 is the sum of 4n^2 + 2 for n = 1 to 6, plus 1 for the direct path: 1 + 6 + 18 + 38 + 66 +
  // 102 + 146.
  ASSERT_EQ(paths.size(), 377u);
  std::map<int, std::vector<double>> found;
  for (const PathRecord& path : paths) {
    found[path.reflections].push_back(PathLength(path));
    // Every reflection point lies on its face's plane.
    for (int k = 1; k <= path.reflections; ++k) {
      // Nodes 1 to reflections are the reflection points; each one's tag indexes faces_.
      const CalcFace& face = faces_.faces[path.nodes[size_t(k)].tag];
      const Vec3d offset = ToVec3d(path.nodes[size_t(k)].point) - ToVec3d(face.planePoint);
      EXPECT_NEAR(Dot(offset, ToVec3d(face.normal)), 0.0, 1e-3);
    }
  }
  for (int n = 0; n <= kOrder; ++n) {
    std::vector<double>& expected = lattice[n];
    std::vector<double>& lengths = found[n];
    // Order n has 4n^2 + 2 images for n of 1 or more; order 2, for instance, has 18.
    ASSERT_EQ(lengths.size(), n == 0 ? 1u : size_t(4 * n * n + 2)) << n;
    ASSERT_EQ(lengths.size(), expected.size()) << n;
    std::sort(expected.begin(), expected.end());
    std::sort(lengths.begin(), lengths.end());
    for (size_t k = 0; k < lengths.size(); ++k) EXPECT_NEAR(lengths[k], expected[k], 1e-3) << n << " " << k;
  }
}

TEST_F(SearchKernelTest, TracedPathsRunStraightWhenUnfoldedAndPassTheTarget) {
  const Vec3d source{1.3, 1.7, 1.1}, target{5.2, 3.4, 1.9};
  AddBoxRoom({7, 5, 3});
  constexpr int kOrder = 4;
  // The fields are maxOrder 4, image order 1 and lowest traced order 2.
  const std::vector<PathRecord> paths = Paths(source, target, {kOrder, 1, 2});  // rays for orders 2 to 4

  std::map<int, int> traced;
  for (const PathRecord& path : paths) {
    if (path.reflections < 2) continue;
    ++traced[path.reflections];
    // Unfolded, a ray runs straight: the source mirrored in the planes of
    // the faces hit, in their order, lies as far from the last reflection
    // point as the path has come to it, and the target lies ahead of that
    // line within the 0.15 m by which the ray may pass it.
    Vec3d image = source;
    double travelled = 0;
    for (int k = 1; k <= path.reflections; ++k) {
      const CalcFace& face = faces_.faces[path.nodes[size_t(k)].tag];
      // The normal is scaled to unit length before the point is mirrored in the plane.
      const Vec3d normal = ToVec3d(face.normal) * (1 / std::sqrt(Dot(ToVec3d(face.normal), ToVec3d(face.normal))));
      const Vec3d point = ToVec3d(path.nodes[size_t(k)].point);
      EXPECT_NEAR(Dot(point - ToVec3d(face.planePoint), normal), 0.0, 1e-4) << "a reflection point off its face";
      image = image - normal * (2 * Dot(image - ToVec3d(face.planePoint), normal));
      travelled += Distance(point, ToVec3d(path.nodes[size_t(k - 1)].point));
    }
    const Vec3d last = ToVec3d(path.nodes[size_t(path.reflections)].point);
    // Mirroring preserves distance, so the image lies as far from the last reflection point as the
    // path's folded length up to that point.
    EXPECT_NEAR(Distance(image, last), travelled, 1e-3) << path.reflections;
    const Vec3d along = (last - image) * (1 / Distance(image, last));
    const double ahead = Dot(target - last, along);
    EXPECT_GT(ahead, 0) << path.reflections;
    const Vec3d miss = target - (last + along * ahead);
    // 0.0225 is 0.15 squared, the catch radius.
    EXPECT_LT(Dot(miss, miss), 0.0225) << path.reflections;
  }
  for (int n = 2; n <= kOrder; ++n) EXPECT_GT(traced[n], 0) << n;
  // The six first-order paths come from the image sources, one per wall.
  EXPECT_EQ(CountWithReflections(paths, 1), 6);  // order 1 from the image sources
}

// The 1 kHz levels of the paths one loudspeaker's search with `orders` finds
// to `target`, linked to the loudspeaker, by face sequence.
std::map<std::vector<uint16_t>, std::vector<float>> LinkedLevelsBySequence(const RaySearchOrders& orders,
                                                                           Vec3d target) {
  RaySearchTables tables;
  PrepareRaySearchTables(tables, ProjectTables());
  // A report that returns 0 never cancels the search.
  SearchMonitor monitor(1.0, tables.speakers.Count(), [](int, const char*) { return 0; });
  const RaySearchOutcome found = SearchSpeakers(tables, target, orders, monitor, kReferenceExecution);
  // The found records become model objects, and linking gives each one its levels.
  LoadPathObjects(gObjects.model, found.records);
  RayResults results;
  LinkPathsToSpeakers(tables, ProjectTables(), 5.0, results);
  std::map<std::vector<uint16_t>, std::vector<float>> levels;
  for (GraphicObject* o = gObjects.model.first; o; o = o->next) {
    // A negative count marks an object that is not a ray path.
    const int n = RayPathReflectionCount(o);
    if (n < 0) continue;
    std::vector<uint16_t> sequence;
    for (int k = 1; k <= n; ++k) sequence.push_back(RayPathTag(o, k));
    levels[sequence].push_back(RayPathLevel(o, 3));
  }
  RaySearchState state;
  // The paths are deleted so that the next call starts from an empty model.
  DeleteRayPaths(state, gObjects.model);
  return levels;
}

// Traced rays and image sources should find the same face sequences, with each sequence counted
// once and at the same level.
TEST_F(SearchKernelTest, RaysGiveOnePathPerFaceSequenceAtItsImageSourceLevel) {
  AddBoxRoom({7, 5, 3});
  AddSpeaker({1.3, 1.7, 1.1});
  const Vec3d target{5.2, 3.4, 1.9};
  const auto images = LinkedLevelsBySequence(ImageOrders(3), target);
  const auto traced = LinkedLevelsBySequence({3, 1, 2}, target);  // rays for orders 2 and 3

  std::map<size_t, int> sequences;
  for (const auto& [sequence, levels] : traced) {
    if (sequence.size() < 2) continue;
    ++sequences[sequence.size()];
    EXPECT_EQ(levels.size(), 1u) << "a sequence of order " << sequence.size() << " counted " << levels.size()
                                 << " times";
    const auto image = images.find(sequence);
    ASSERT_NE(image, images.end()) << "a traced sequence the image sources do not have";
    // Levels must agree within 0.1 dB.
    EXPECT_NEAR(10 * std::log10(levels[0]), 10 * std::log10(image->second[0]), 0.1);
  }
  // A box has 18 second-order sequences and 38 third-order ones, which are 4n^2 + 2 for n = 2 and
  // n = 3.
  EXPECT_EQ(sequences[2], 18);  // every second-order sequence of a box
  EXPECT_GT(sequences[3], 30);  // of 38; rays may pass a farther image by
  EXPECT_LE(sequences[3], 38);
}

// Splitting every wall into coplanar tiles must give the same set of path lengths as the whole
// walls.
TEST_F(SearchKernelTest, TilingTheWallsChangesNoPath) {
  const Vec3d size{7, 5, 3}, source{1.3, 1.7, 1.1}, target{5.2, 3.4, 1.9};
  AddBoxRoom(ToVertex(size));
  std::vector<double> whole;
  for (const PathRecord& path : Paths(source, target, ImageOrders(3))) whole.push_back(PathLength(path));

  // Each side in 3 x 3 tiles of its own orientation: neighbours share edges
  // and planes, which must neither block nor double a path.
  ResetObjectStore();
  for (const Polygon& side : BoxFaces(float(size.x), float(size.y), float(size.z))) {
    auto at = [&side](float a, float b) {
      // Corners 0, 1 and 3 span the side, and at(a, b) maps fractions of the side to a point on
      // it.
      const ObjectVertex &p = side[0], &u = side[1], &v = side[3];
      return ObjectVertex{p.x + a * (u.x - p.x) + b * (v.x - p.x), p.y + a * (u.y - p.y) + b * (v.y - p.y),
                          p.z + a * (u.z - p.z) + b * (v.z - p.z)};
    };
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const float a0 = i / 3.0f, a1 = (i + 1) / 3.0f, b0 = j / 3.0f, b1 = (j + 1) / 3.0f;
        AddObject({{at(a0, b0), at(a1, b0), at(a1, b1), at(a0, b1)}});
      }
  }
  std::vector<double> tiled;
  for (const PathRecord& path : Paths(source, target, ImageOrders(3))) tiled.push_back(PathLength(path));
  // 6 sides of 9 tiles each make 54 faces.
  EXPECT_EQ(faces_.Count(), 54);
  ASSERT_EQ(tiled.size(), whole.size());
  std::sort(whole.begin(), whole.end());
  std::sort(tiled.begin(), tiled.end());
  for (size_t k = 0; k < whole.size(); ++k) EXPECT_NEAR(tiled[k], whole[k], 1e-3) << k;
}

TEST_F(SearchKernelTest, AFaceBetweenSourceAndTargetRemovesTheDirectPath) {
  const Vec3d source{1, 1, 1}, target{5, 1, 1};
  EXPECT_EQ(CountWithReflections(Paths(source, target, ImageOrders(1)), 0), 1);
  // This wall at x = 3 crosses the line from x = 1 to x = 5.
  AddObject({WallX(3, 0, 2, 0, 2)});
  EXPECT_EQ(CountWithReflections(Paths(source, target, ImageOrders(1)), 0), 0);
}

TEST_F(SearchKernelTest, ASourceOnAFacePlaneGetsNoReflectionFromIt) {
  AddObject({RectangleXY(0, 0, 10, 10)});
  const Vec3d target{6, 5, 2};
  EXPECT_EQ(CountWithReflections(Paths({3, 5, 0.5}, target, ImageOrders(1)), 1), 1);
  // A source on the floor plane, at z = 0, has no image off that floor.
  EXPECT_EQ(CountWithReflections(Paths({3, 5, 0}, target, ImageOrders(1)), 1), 0);
}

TEST_F(SearchKernelTest, NoReflectionOffAFaceTheTargetLiesBehind) {
  // A face in the plane z = x, facing up, and a target below its plane: the
  // line from the source's image through the target meets the face beyond
  // the target, inside the face and within the segment's box.
  AddObject({{{0, 0, 0}, {4, 0, 4}, {4, 4, 4}, {0, 4, 0}}});
  const Vec3d source{1, 2, 3}, target{3, 2, 2.5};
  const CalcFace& face = Faces().faces[0];
  // The source lies on the front side of the face.
  ASSERT_GT(Dot(source - ToVec3d(face.planePoint), ToVec3d(face.normal)), 0);
  CalcRay line;
  // Mirroring (1, 2, 3) in the plane z = x swaps x and z, giving (3, 2, 1).
  line.origin = {3, 2, 1};  // the image
  line.direction = ToVertex(target - Vec3d{3, 2, 1});
  line.face = &face;
  ASSERT_EQ(IntersectRayPlane(line), 1);
  // Along x = 3 the line meets z = x at z = 3, beyond the target at 2.5.
  EXPECT_NEAR(line.hitPoint.z, 3.0f, 1e-5);

  // The direct path is gone as well: z - x is 2 at the source and -0.5 at the target, so the
  // segment crosses the face.
  EXPECT_TRUE(Paths(source, target, ImageOrders(2)).empty());
}

// A ray from `origin` along `direction` traced to `maxDepth` reflections,
// catching the target from `lowestTraced` reflections on.
struct TracedRay {
  // These are the paths the ray caught, decoded from the traced records.
  std::vector<PathRecord> paths;
  // This holds the face hits and the summed distances the ray travelled to them.
  FreePathSum freePaths;
};

class TraceTest : public SearchKernelTest {
 protected:
  TracedRay Trace(Vec3d origin, Vec3d direction, Vec3d target, int maxDepth, int lowestTraced) {
    PathSearch search = Search(target);
    // The path record starts at the origin before tracing, so what the ray catches extends it.
    StartPathRecord(search, origin);
    search.maxDepth = maxDepth;
    search.lowestTracedOrder = lowestTraced;
    TraceRay(search, origin, direction, nullptr, 0);
    EXPECT_TRUE(search.paths.empty());  // what a ray catches waits to be settled
    return {DecodePathRecords(search.traced.records), search.freePaths};
  }
};

// The limit is 15 cm from the ray, and the target must be ahead of the origin.
TEST_F(TraceTest, TheTargetIsCaughtAheadWithinFifteenCentimetres) {
  struct Case {
    const char* what;
    Vec3d target;
    int lowestTraced;
    bool caught;
  };
  const Case cases[] = {
      {"on the ray", {10, 0, 0}, 0, true},
      {"14 cm beside it", {10, 0.14, 0}, 0, true},
      {"16 cm beside it", {10, 0, 0.16}, 0, false},
      {"behind the origin", {-10, 0, 0}, 0, false},
      {"beside the origin, a little ahead", {0.01, 0.1, 0}, 0, true},
      {"at a depth the image sources cover", {10, 0, 0}, 1, false},
  };
  for (const Case& c : cases) {
    // The direction {3, 0, 0} is not a unit vector; catching does not depend on its length.
    const TracedRay ray = Trace({0, 0, 0}, {3, 0, 0}, c.target, 0, c.lowestTraced);
    ASSERT_EQ(ray.paths.size(), c.caught ? 1u : 0u) << c.what;
    if (c.caught) {
      EXPECT_EQ(ray.paths[0].reflections, 0) << c.what;
      EXPECT_EQ(ray.paths[0].nodes[1].tag, kTargetTag) << c.what;
    }
  }
}

TEST_F(TraceTest, OnlyFacesAheadOfTheOriginAreHit) {
  AddObject({RectangleXY(0, 0, 10, 10)});                     // floor, facing up
  AddObject({{{0, 0, 0}, {4, 0, 4}, {4, 4, 4}, {0, 4, 0}}});  // the slope z = x, facing up
  struct Case {
    const char* what;
    Vec3d origin, direction;
    double distance;  // 0: no hit
  };
  const Case cases[] = {
      {"down onto the floor", {6, 5, 2}, {0, 0, -5}, 2},
      {"up, away from the floor", {6, 5, 2}, {0, 0, 5}, 0},
      {"from under the floor", {6, 5, -2}, {0, 0, 5}, 0},
      // Away from the slope: its plane lies behind the origin, inside the
      // face, and the segment's box overlaps the face's.
      {"away from the slope", {1, 2, 3}, {-1, 0, 1}, 0},
      {"onto the slope", {1, 2, 3}, {1, 0, -1}, std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    // The target is far away and catching starts above maxDepth, so only the face hits are
    // measured.
    const TracedRay ray = Trace(c.origin, c.direction, {50, 50, 50}, 1, 2);
    EXPECT_EQ(ray.freePaths.hits, c.distance > 0 ? 1u : 0u) << c.what;
    EXPECT_NEAR(ray.freePaths.distance, c.distance, 1e-5) << c.what;
  }
}

TEST_F(TraceTest, AFaceNearerThanTheTargetHidesIt) {
  const Vec3d target{10, 0, 0};
  // A face behind the target, at x = 12, does not hide it.
  AddObject({WallX(12, -1, 1, -1, 1)});
  EXPECT_EQ(Trace({0, 0, 0}, {1, 0, 0}, target, 0, 0).paths.size(), 1u);
  AddObject({Reversed(WallX(5, -1, 1, -1, 1))});  // facing the origin
  EXPECT_TRUE(Trace({0, 0, 0}, {1, 0, 0}, target, 0, 0).paths.empty());
}

TEST_F(TraceTest, AReflectedRayFindsTheImageSourcePath) {
  AddBoxRoom({7, 5, 3});
  const Vec3d source{1.3, 1.7, 1.1}, target{5.2, 3.4, 1.9};
  // A ray aimed at the target's image in the floor reflects off the floor through the target.
  const Vec3d targetImage{target.x, target.y, -target.z};  // in the floor
  const TracedRay ray = Trace(source, targetImage - source, target, 1, 1);
  ASSERT_EQ(ray.paths.size(), 1u);
  const PathRecord& traced = ray.paths[0];
  ASSERT_EQ(traced.reflections, 1);
  EXPECT_EQ(ray.freePaths.hits, 1u);

  const std::vector<PathRecord> images = Paths(source, target, ImageOrders(1));
  const auto floor = std::find_if(images.begin(), images.end(), [&](const PathRecord& p) {
    return p.reflections == 1 && p.nodes[1].tag == traced.nodes[1].tag;
  });
  ASSERT_NE(floor, images.end());
  // The traced reflection point must equal the one the image source gives, on the floor at z = 0.
  EXPECT_NEAR(Distance(ToVec3d(floor->nodes[1].point), ToVec3d(traced.nodes[1].point)), 0.0, 1e-4);
  EXPECT_NEAR(floor->nodes[1].point.z, 0.0f, 1e-5);
}

TEST_F(SearchKernelTest, TheMeanFreePathOfAShoeboxIsNearFourVOverS) {
  struct Case {
    Vec3d size, point;
  };
  const Case cases[] = {{{10, 7, 4}, {3.1, 2.3, 1.2}},
                        {{5, 5, 5}, {2.5, 2.5, 2.5}},
                        {{30, 4, 3}, {3, 1, 1.5}},
                        {{20, 15, 8}, {13, 4, 1.2}}};
  for (const Case& c : cases) {
    ResetObjectStore();
    AddBoxRoom(ToVertex(c.size));
    const double volume = c.size.x * c.size.y * c.size.z;
    const double surface = 2 * (c.size.x * c.size.y + c.size.y * c.size.z + c.size.x * c.size.z);
    FreePathSum sum;
    const double estimate = EstimateMeanFreePath(Faces(), c.point, sum);
    // 239 directions times 7 reflections make 1673 hits.
    EXPECT_EQ(sum.hits, 239u * 7u);  // every ray reflects seven times in a closed room
    // Within 10 %: the estimate starts each ray at the point and weights
    // each ray's seven segments alike, where 4V/S is the diffuse mean.
    EXPECT_NEAR(estimate, 4 * volume / surface, 0.1 * 4 * volume / surface) << c.size.x << " x " << c.size.y;
  }
  FreePathSum none;
  // An empty face table gives an estimate of 0.
  EXPECT_EQ(EstimateMeanFreePath(CalcFaceTable{}, {0, 0, 0}, none), 0.0);
}

// ---- The search over the loudspeakers ----

class SpeakerSearchTest : public RayDesignTest {
 protected:
  void SetUp() override {
    RayDesignTest::SetUp();
    AddBoxRoom({7, 5, 3});
    // The panel blocks some paths, so occlusion is exercised.
    AddObject({WallY(2.5f, 2, 4, 0, 2)});  // a panel in the room
  }
};

TEST_F(SpeakerSearchTest, ThreadedAndSingleThreadedSearchesFindTheSamePaths) {
  for (Vec3d at : {Vec3d{1, 1, 1}, Vec3d{6, 1, 2}, Vec3d{1, 4, 2.5}, Vec3d{5, 4, 1}, Vec3d{3, 1.2f, 1.5f}})
    AddSpeaker(at);
  RaySearchTables tables;
  ASSERT_EQ(PrepareRaySearchTables(tables, Design()), 5);
  // The fields are maxOrder 5, image order 2 and lowest traced order 3.
  const RaySearchOrders orders{5, 2, 3};  // image sources to 2, rays from 3 to 5
  const Vec3d target{3.5, 3.2, 1.2};
  auto run = [&](unsigned threads) {
    SearchMonitor monitor(1.0, tables.speakers.Count(), [](int, const char*) { return 0; });
    return SearchSpeakers(tables, target, orders, monitor, CalcExecution{threads});
  };
  const RaySearchOutcome single = run(1);
  const RaySearchOutcome threaded = run(4);
  EXPECT_GT(single.pathCount, 50u);
  const std::vector<PathRecord> paths = DecodePathRecords(single.records);
  EXPECT_TRUE(std::any_of(paths.begin(), paths.end(), [](const PathRecord& p) { return p.reflections >= 3; }));
  EXPECT_EQ(threaded.pathCount, single.pathCount);
  // The records match byte for byte, so their order does not depend on the threads.
  EXPECT_EQ(threaded.records, single.records);
  EXPECT_EQ(threaded.freePaths.hits, single.freePaths.hits);
  EXPECT_EQ(threaded.freePaths.distance, single.freePaths.distance);
  EXPECT_FALSE(threaded.cancelled);
}

TEST_F(SpeakerSearchTest, ACancelledSearchKeepsThePathsFoundSoFar) {
  AddSpeaker({1, 1, 1});
  AddSpeaker({6, 1, 2});
  RaySearchTables tables;
  ASSERT_EQ(PrepareRaySearchTables(tables, Design()), 2);
  const RaySearchOrders orders{4, 2, 3};
  FakeServices services;
  const RaySearchRun whole = SearchRayPaths(tables, {3.5, 3.2, 1.2}, orders, CalcExecution{1});
  EXPECT_EQ(services.progressTitle, "Calculating Reflections");
  EXPECT_EQ(services.progressOpen, 0);
  ASSERT_GT(services.percents.size(), 2u);
  // The reported percents never fall and end at no more than 100.
  EXPECT_TRUE(std::is_sorted(services.percents.begin(), services.percents.end()));
  EXPECT_LE(services.percents.back(), 100);
  EXPECT_FALSE(whole.outcome.cancelled);
  EXPECT_GT(whole.meanFreePath, 0.0);

  // Cancel at the first report: the image paths of the first loudspeaker,
  // found before its rays, stay.
  services.percents.clear();
  // The first progress update answers Cancel.
  services.cancelAtUpdate = 1;
  const RaySearchRun cancelled = SearchRayPaths(tables, {3.5, 3.2, 1.2}, orders, CalcExecution{1});
  EXPECT_TRUE(cancelled.outcome.cancelled);
  EXPECT_EQ(services.percents.size(), 1u);
  EXPECT_EQ(services.progressOpen, 0);
  ASSERT_GT(cancelled.outcome.pathCount, 0u);
  EXPECT_LT(cancelled.outcome.pathCount, whole.outcome.pathCount);
  const std::vector<PathRecord> kept = DecodePathRecords(cancelled.outcome.records);
  const std::vector<PathRecord> all = DecodePathRecords(whole.outcome.records);
  // The kept paths are the first records of the whole run, in the same order.
  for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(PathLength(kept[k]), PathLength(all[k])) << k;

  // Workers stop at the Cancel of the calling thread.
  SearchMonitor monitor(1.0, 2, [](int, const char*) { return 1; });
  // The monitor is cancelled before the search starts, so the workers find nothing.
  ASSERT_EQ(monitor.ReportSearchProgress(), 1);
  const RaySearchOutcome threaded = SearchSpeakers(tables, {3.5, 3.2, 1.2}, orders, monitor, CalcExecution{2});
  EXPECT_TRUE(threaded.cancelled);
  EXPECT_EQ(threaded.pathCount, 0u);
}

TEST_F(SpeakerSearchTest, WithoutFacesNoSearchRunsAndASearchFindsTheDirectPaths) {
  ResetObjectStore();
  AddSpeaker({1, 1, 1});
  RaySearchTables tables;
  ASSERT_EQ(PrepareRaySearchTables(tables, Design()), 1);
  FakeServices services;
  // With 0 faces nothing is searched and no progress window opens.
  const RaySearchRun run = SearchRayPaths(tables, {3, 3, 1}, SplitSearchOrders(0, 3), CalcExecution{1});
  EXPECT_EQ(run.outcome.pathCount, 0u);
  EXPECT_EQ(services.progressTitle, "");

  // Searched all the same, each loudspeaker has its direct path, on one
  // thread as on several, with rays or without.
  AddSpeaker({2, 1, 1});
  ASSERT_EQ(PrepareRaySearchTables(tables, Design()), 2);
  auto direct = [&](unsigned threads) {
    SearchMonitor monitor(1.0, 2, [](int, const char*) { return 0; });
    // Rays are asked for here, yet with no faces each loudspeaker still gets its direct path.
    return SearchSpeakers(tables, {3, 3, 1}, {3, 2, 3}, monitor, CalcExecution{threads});
  };
  const RaySearchOutcome single = direct(1);
  EXPECT_EQ(single.pathCount, 2u);
  EXPECT_EQ(direct(2).records, single.records);
}

// ---- The command and the clicked point ----

class CalculateRaysTest : public SpeakerSearchTest {
 protected:
  std::vector<GraphicObject*> RayPaths() const {
    std::vector<GraphicObject*> paths;
    for (GraphicObject* o = gObjects.model.first; o; o = o->next)
      if (IsRayPath(o)) paths.push_back(o);
    return paths;
  }
  // The tests work on the global search state.
  RaySearchState& state_ = gRaySearch;
};

TEST_F(CalculateRaysTest, WithoutActiveSpeakersTheCommandStops) {
  AddSpeaker({1, 1, 1}, 10.0f);  // plays no band
  MessageRecorder messages;
  EXPECT_FALSE(PrepareCalculateRays(state_, Design()));
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"No speakers to process"});
}

TEST_F(CalculateRaysTest, TheCommandPutsThePathsToTheRaisedTargetIntoTheModel) {
  AddSpeaker({1, 1, 1});
  FakeServices services;
  ASSERT_TRUE(PrepareCalculateRays(state_, Design()));
  // 7 faces: the box's six walls and the panel.
  EXPECT_EQ(state_.tables.faces.Count(), 7);
  // The faces are sorted with the largest halfNormalLength2 first.
  EXPECT_GE(state_.tables.faces.faces[0].halfNormalLength2, state_.tables.faces.faces[6].halfNormalLength2);

  const uint32_t loaded = CalculateRays(state_, Design(), 2, {3.5f, 3.2f, 1.2f});
  EXPECT_EQ(state_.orders.maxOrder, 2);
  EXPECT_FALSE(state_.orders.TracesRays());
  EXPECT_EQ(loaded, state_.storedPaths);
  const std::vector<GraphicObject*> paths = RayPaths();
  ASSERT_EQ(paths.size(), loaded);
  ASSERT_GT(loaded, 10u);
  for (GraphicObject* path : paths) {
    const ObjectVertex target = path->vertices[path->vertexCount - 1];
    // The target is raised 0.01 above the clicked point.
    EXPECT_EQ(target.z, 1.2f + 0.01f);
    EXPECT_EQ(RayPathTag(path, 0), kSourceTag);
  }
  EXPECT_GT(state_.meanFreePathEstimate, 0.5);
  EXPECT_EQ(services.progressTitle, "Calculating Reflections");

  // The reflection windows link them to the loudspeaker; none is left out.
  MessageRecorder messages;
  // Linking with the estimated mean free path must account for every loaded path.
  const LinkOutcome linked = LinkPathsToSpeakers(state_.tables, Design(), state_.meanFreePathEstimate, state_.results);
  EXPECT_EQ(uint32_t(linked.paths), loaded);
  EXPECT_TRUE(messages.texts().empty());
}

TEST_F(CalculateRaysTest, TheClickedPointSearchLinksAndSortsItsPaths) {
  AddSpeaker({1, 1, 1}, 1.0e6f, 3.0f);
  AddSpeaker({6, 1, 2});
  FakeServices services;
  // 7 faces and 2 loudspeakers: order trunc(10 / ln 14) = 3.
  const int32_t kept = SearchPathsAtPoint(state_, Design(), {3.5f, 3.2f, 1.2f}, ReportProgress, CalcExecution{1});
  EXPECT_EQ(state_.orders.maxOrder, 3);
  EXPECT_FALSE(state_.orders.TracesRays());
  const std::vector<GraphicObject*> paths = RayPaths();
  ASSERT_EQ(int32_t(paths.size()), kept);
  EXPECT_EQ(uint32_t(kept), state_.storedPaths);
  // The found paths go to the front of the model.
  EXPECT_EQ(paths.front(), gObjects.model.first);
  // The paths are sorted by arrival time.
  for (size_t k = 1; k < paths.size(); ++k) EXPECT_LE(RayPathTime(paths[k - 1]), RayPathTime(paths[k]));
  EXPECT_TRUE(std::all_of(paths.begin(), paths.end(), [](GraphicObject* p) { return RayPathTag(p, 0) < 2; }));
  EXPECT_GT(state_.results.meanFreePath, 0.5f);
  EXPECT_EQ(services.progressTitle, "");  // no progress window
  EXPECT_EQ(services.waitDepth, 0);

  DeleteRayPaths(state_, gObjects.model);
  EXPECT_TRUE(RayPaths().empty());
  // Deleting the paths also resets the path count.
  EXPECT_EQ(state_.pathCount, 0);
}

TEST_F(CalculateRaysTest, TheClickedPointSearchStopsAtACancel) {
  // Enough faces for the estimate to reach a report point.
  for (int i = 0; i < 60; ++i) AddObject({RectangleXY(0.1f * float(i), 0, 0.1f * float(i) + 0.1f, 0.1f, 0.01f)});
  AddSpeaker({1, 1, 1});
  // The counter is static because the report must be a lambda without captures.
  static int reports = 0;
  reports = 0;
  // The first report already answers 1, a cancel.
  const SearchReport escape = [](int, const char*) { return ++reports > 0 ? 1 : 0; };
  // The reference tests every face, so its face tests reach a report point.
  EXPECT_EQ(SearchPathsAtPoint(state_, Design(), {3.5f, 3.2f, 1.2f}, escape, kReferenceExecution), 0);
  EXPECT_GT(reports, 0);
  // A cancelled clicked-point search loads no paths.
  EXPECT_TRUE(RayPaths().empty());
}

}  // namespace
