#pragma once

#include <sstream>
#include <string>

// A skeleton file and its atlas for load and pose checks at any size: `bones` bones in one chain,
// each 1 point right of its parent; one slot per bone on a region of its own (cells of the
// 31 x 15 test picture "parts.png"); an animation "walk" moving every bone up by 2 at t = 1 and
// an empty one "rest" lasting 1 s.
struct SkeletonChainFiles {
    std::string json;
    std::string atlas;
};

inline SkeletonChainFiles skeletonChain(int bones) {
    std::ostringstream json, atlas;
    atlas << "page parts.png\n";
    json << "{\"bones\":[{\"name\":\"b0\"}";
    for (int i = 1; i < bones; ++i) {
        json << ",{\"name\":\"b" << i << "\",\"parent\":\"b" << i - 1 << "\",\"x\":1}";
    }
    json << "],\"slots\":[";
    for (int i = 0; i < bones; ++i) {
        atlas << "region r" << i << " " << i % 31 << " " << i % 15 << " 1 1\n";
        json << (i ? "," : "") << "{\"name\":\"s" << i << "\",\"bone\":\"b" << i
             << "\",\"region\":\"r" << i << "\"}";
    }
    json << "],\"animations\":{\"walk\":{\"bones\":{";
    for (int i = 0; i < bones; ++i) {
        json << (i ? "," : "") << "\"b" << i
             << "\":{\"translate\":[{\"time\":0,\"x\":0,\"y\":0},{\"time\":1,\"x\":0,\"y\":2}]}";
    }
    json << "}},\"rest\":{\"duration\":1}}}";
    return {json.str(), atlas.str()};
}
