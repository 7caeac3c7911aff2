// Transition: the earlier names of the math image constants, until the tests use the module
// headers.
#pragma once
#include <cstdint>

#include "game/flow/view_setup.h"
#include "game/math/camera.h"
#include "game/math/collision.h"
#include "game/math/matrix.h"
#include "game/math/node_tree.h"
#include "game/math/orientation.h"
#include "game/math/random.h"
#include "game/math/trig.h"
#include "game/math/vector.h"
#include "game/math/vector_ops.h"
#include "game/math/view_state.h"
#include "game/mesh/mesh_draw.h"
#include "game/system/memory.h"
#include "sdk/crt/crt.h"

// Earlier names of the declarations above.
inline constexpr uint32_t kImgTrigAngleScale = math::kImgTrigAngleScale;
// These constants hold guest addresses, not numbers: matrix.cpp gets the float with K(kImgZero),
// or copies its bits with R32. They are also separate entities from their math:: namesakes, so a
// source that includes this header and says `using namespace math;` finds an unqualified kImgZero
// ambiguous.
inline constexpr uint32_t kImgZero = math::kImgZero;
inline constexpr uint32_t kImgTrigAngleStep = math::kImgTrigAngleStep;
inline constexpr uint32_t kImgTrigAngleEnd = math::kImgTrigAngleEnd;
inline constexpr uint32_t kImgTrigArcScale = math::kImgTrigArcScale;
// Lower limit of points_bounds_cube_test, with kImgOne as the upper: the result is 0 once an axis
// has its minimum above 1 or its maximum below -1. An x range of 1.5 to 3 therefore fails, while
// 0.5 to 3 passes.
inline constexpr uint32_t kImgMinusOne = math::kImgMinusOne;
inline constexpr uint32_t kImgTrigArcStep = math::kImgTrigArcStep;
inline constexpr uint32_t kImgOne = math::kImgOne;
inline constexpr uint32_t kImgPi = math::kImgPi;
inline constexpr uint32_t kImgSignedBias = math::kImgSignedBias;
inline constexpr uint32_t kImgTrigEndTolerance = math::kImgTrigEndTolerance;
inline constexpr uint32_t kImgUnitTolerance = math::kImgUnitTolerance;
// Seeds the three minima in points_bounds_cube_test, as kImgBoundsMaxStart does the maxima. With a
// count of zero or less the loop never runs, so the seeds stay in the box and are what the cube
// limits are compared with.
inline constexpr uint32_t kImgBoundsMinStart = math::kImgBoundsMinStart;
inline constexpr uint32_t kImgBoundsMaxStart = math::kImgBoundsMaxStart;
// Scales the field of view before mtx44_perspective takes its sine and cosine, whose quotient is
// the cotangent placed on the diagonal.
inline constexpr uint32_t kImgFovFactor = math::kImgFovFactor;
inline constexpr uint32_t kImgByteFull = math::kImgByteFull;
// Enters only element 14 of the perspective matrix, as (far * factor) * near over (far - near);
// far must differ from near.
inline constexpr uint32_t kImgDepthFactor = math::kImgDepthFactor;
inline constexpr uint32_t kImgPlaneNormalFactor = math::kImgPlaneNormalFactor;
inline constexpr uint32_t kImgTurnSameThreshold = math::kImgTurnSameThreshold;
inline constexpr uint32_t kImgUnsignedBias = math::kImgUnsignedBias;
inline constexpr uint32_t kImgParallelTolerance = math::kImgParallelTolerance;
inline constexpr uint32_t kImgAnglesCosThreshold = math::kImgAnglesCosThreshold;
inline constexpr uint32_t kImgAzimuthStep = math::kImgAzimuthStep;
inline constexpr uint32_t kImgBakedMatrix = math::kImgBakedMatrix;
inline constexpr uint32_t kImgTurnFixedAxis = math::kImgTurnFixedAxis;
inline constexpr uint32_t kImgUnitY = math::kImgUnitY;

// C runtime (double argument in f1, result in f1; rand's result in r3).
inline constexpr uint32_t kCrtRand = crt::rand.addr;
inline constexpr uint32_t kCrtCosine = crt::cosine.addr;
inline constexpr uint32_t kCrtSine = crt::sine.addr;
inline constexpr uint32_t kCrtTan = crt::tan.addr;
inline constexpr uint32_t kCrtArcCosine = crt::arc_cosine.addr;
inline constexpr uint32_t kCrtArcSine = crt::arc_sine.addr;
inline constexpr uint32_t kCrtArcTangent2 = crt::arc_tangent2.addr;
// square_root (0x800E9CF0): kCrtSquareRoot in sdk/crt/crt.h, which calls it in place.

// Game services.
// kFnMemAlloc and kFnMemcpyFlush: game/system/memory.h.
inline constexpr uint32_t kFnViewDepthTest = flow::view_depth_test.addr;
inline constexpr uint32_t kFnRegisteredMeshDraw = mesh::mesh_draw_with_matrix.addr;

using math::kTrigAngleScale;
using math::kTrigArcCosTable;
using math::kTrigArcScale;
using math::kTrigArcSinTable;
using math::kTrigCosTable;
using math::kTrigSinTable;
using math::kTrigTableBytes;
using math::kTrigTableEntries;
using math::kTrigTanTable;
inline constexpr uint32_t kFnTrigTablesInit = math::trig_tables_init.addr;
inline constexpr uint32_t kFnTrigSinCos = math::trig_sin_cos.addr;
inline constexpr uint32_t kFnTrigCos = math::trig_cos.addr;
inline constexpr uint32_t kFnTrigSin = math::trig_sin.addr;
inline constexpr uint32_t kFnTrigArcLookup = math::trig_arc_lookup.addr;

// Earlier names of the declarations above.
struct camera_record {
  // The math:: prefix is required here, because a plain camera_record inside this struct names the
  // struct itself.
  static constexpr uint32_t mode = math::camera_record::kMode;
  static constexpr uint32_t flags = math::camera_record::kFlags;
  static constexpr uint32_t position = math::camera_record::kPosition;
  static constexpr uint32_t neg_position = math::camera_record::kNegPosition;
  static constexpr uint32_t angles = math::camera_record::kAngles;
  static constexpr uint32_t neg_angles = math::camera_record::kNegAngles;
  static constexpr uint32_t view_serial = math::camera_record::kViewSerial;
  static constexpr uint32_t view_serial_applied = math::camera_record::kViewSerialApplied;
  static constexpr uint32_t view = math::camera_record::kView;
  static constexpr uint32_t camera_turn = math::camera_record::kCameraTurn;
  static constexpr uint32_t fov = math::camera_record::kFov;
  static constexpr uint32_t fov_tan = math::camera_record::kFovTan;
  static constexpr uint32_t fov_cross = math::camera_record::kFovCross;
  static constexpr uint32_t fov_cross_tan = math::camera_record::kFovCrossTan;
  // The Windows headers define near and far as empty macros, so including them ahead of this
  // header would break these two declarations.
  static constexpr uint32_t near = math::camera_record::kNear;
  static constexpr uint32_t far = math::camera_record::kFar;
  static constexpr uint32_t init_216 = math::camera_record::kInit216;
  static constexpr uint32_t projection = math::camera_record::kProjection;
  static constexpr uint32_t axis_z = math::camera_record::kAxisZ;
  static constexpr uint32_t axis_up = math::camera_record::kAxisUp;
  static constexpr uint32_t axis_side = math::camera_record::kAxisSide;
  static constexpr uint32_t aim = math::camera_record::kAim;
  static constexpr uint32_t aim_angles = math::camera_record::kAimAngles;
  static constexpr uint32_t facing = math::camera_record::kFacing;
  static constexpr uint32_t ref_point_a = math::camera_record::kRefPointA;
  static constexpr uint32_t ref_point_b = math::camera_record::kRefPointB;
  static constexpr uint32_t view_builder = math::camera_record::kViewBuilder;
  static constexpr uint32_t view_inverse = math::camera_record::kViewInverse;
  static constexpr uint32_t projection_inverse = math::camera_record::kProjectionInverse;
  static constexpr uint32_t world_to_screen = math::camera_record::kWorldToScreen;
  static constexpr uint32_t screen_to_world = math::camera_record::kScreenToWorld;
  static constexpr uint32_t size = math::camera_record::kSize;
};

inline constexpr uint32_t main_camera = math::kMainCamera;

// Earlier names of the declarations above.
inline constexpr uint32_t gx_view_matrix = math::kGxViewMatrix;

// Here addr is the absolute base, and the other members apart from size are offsets to add to it.
struct gx_view_state {
  static constexpr uint32_t addr = math::kGxViewState;
  static constexpr uint32_t pass_word_0 = math::gx_view_state::kPassWord0;
  static constexpr uint32_t pass_word_1 = math::gx_view_state::kPassWord1;
  static constexpr uint32_t view_bypass = math::gx_view_state::kViewBypass;
  static constexpr uint32_t screen_matrix = math::gx_view_state::kScreenMatrix;
  static constexpr uint32_t size = math::gx_view_state::kSize;
};

// Earlier names of the declarations above.
struct collision_shape {
  // Read as a u16 before anything else, since the bytes from +4 mean different things per kind.
  // shape_intersect takes sphere-capsule and sphere-point in either order, but sphere-hull and
  // segment-hull only in that order.
  static constexpr uint32_t kind = math::collision_shape::kKind;
  // The sphere refers to its centre by address, so that vec3 must stay valid while the shape is
  // tested; the radius is held in the record.
  static constexpr uint32_t centre_ptr = math::collision_shape::kCentrePtr,
                            radius = math::collision_shape::kRadius;
  static constexpr uint32_t hull_ptr = math::collision_shape::kHullPtr;
  // The two inline ends fill 4 to 27 and extent ends the 32-byte record. For a capsule, extent is
  // added to the sphere's radius: 1 + 2 gives contact while the squared distance is below 9. For a
  // segment it scales the remaining part: extent 10 with a hit at fraction 0.25 gives depth 7.5.
  static constexpr uint32_t end_a = math::collision_shape::kEndA,
                            end_b = math::collision_shape::kEndB,
                            extent = math::collision_shape::kExtent;
  static constexpr uint32_t point_ptr = math::collision_shape::kPointPtr;
  // shape_intersect has no branch for hull_b or capsule_local, so a pair containing either returns
  // 0.
  static constexpr uint16_t sphere = math::collision_shape::kSphere,
                            hull_b = math::collision_shape::kHullB,
                            hull = math::collision_shape::kHull,
                            capsule = math::collision_shape::kCapsule,
                            capsule_local = math::collision_shape::kCapsuleLocal,
                            point = math::collision_shape::kPoint,
                            segment = math::collision_shape::kSegment;
  static constexpr uint32_t small_size = math::collision_shape::kSmallSize;
};

struct collision_hull {
  // The hull tests loop on face_count alone; vertex, edge and normal indices are used without
  // consulting the other counts, so whoever fills the hull must keep them in range.
  static constexpr uint32_t vertex_count = math::collision_hull::kVertexCount,
                            edge_count = math::collision_hull::kEdgeCount,
                            normal_count = math::collision_hull::kNormalCount,
                            face_count = math::collision_hull::kFaceCount;
  // Vertices, edges and normals are 12-byte vec3 entries, so vertex 5 lies at vertices + 60. An
  // edge entry is a direction vector from its corner, not a pair of vertex indices.
  static constexpr uint32_t vertices = math::collision_hull::kVertices,
                            edges = math::collision_hull::kEdges,
                            normals = math::collision_hull::kNormals,
                            faces = math::collision_hull::kFaces;
  // Six points at 24 to 95 pair by index with six normals at 96 to 167. The sphere test gives up
  // as soon as dot(centre - point, normal) exceeds the radius, so the normals must face outwards
  // and have unit length.
  static constexpr uint32_t plane_points = math::collision_hull::kPlanePoints;
  static constexpr uint32_t plane_normals = math::collision_hull::kPlaneNormals;
  static constexpr uint32_t size = math::collision_hull::kSize;
  // The hull follows the 32-byte shape header, and 32 + 168 gives the 200 where the arrays begin.
  static constexpr uint32_t block_hull = math::collision_hull::kBlockHull,
                            block_arrays = math::collision_hull::kBlockArrays;
};

struct hull_face {
  static constexpr uint32_t vertex = math::hull_face::kVertex;
  // Edge k must start at vertex k and run counter-clockwise seen from the normal's side, because
  // cross(x - v, e) . n above zero means outside. With v at the origin, e = (1,0,0) and n =
  // (0,0,1), the point (0,1,0) gives -1, which is inside.
  static constexpr uint32_t edge = math::hull_face::kEdge;
  // The segment test accepts only a crossing from the normal's side to the back: start distance 3
  // and end distance -1 give the fraction 3 / 4 = 0.75.
  static constexpr uint32_t normal = math::hull_face::kNormal;
  // Face 3 starts at faces + 42, so faces are not all 4-byte aligned; their fields are read as
  // u16.
  static constexpr uint32_t size = math::hull_face::kSize;
};

struct contact_record {
  static constexpr uint32_t point = math::contact_record::kPoint;
  // intersect_segment_hull stores the hit fraction here, and shape_intersect then replaces it with
  // a depth. The sphere-point pair writes this field alone and leaves point untouched.
  static constexpr uint32_t depth = math::contact_record::kDepth;
  static constexpr uint32_t size = math::contact_record::kSize;
};
