#!/usr/bin/env python3
"""Writes a tour package whose page plays two short clips made here with ffmpeg: an H.264 MP4
with AAC sound and a VP9 WebM with Opus sound, as tour exports ship them.

Usage: make-video-tour.py FFMPEG OUTPUT.orbelune REPORT_PORT

The page sends each clip's state (currentTime, media error code, readyState, paused, ended,
frames decoded, muted, and how loud its sound is through Web Audio) four times a second to
http://127.0.0.1:REPORT_PORT/<clip>?..., where the test listens: a tour page may call no host
command, and a number read over HTTP needs no OCR.
"""

import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

SECONDS = 6
# A moving test picture with a tone: every frame differs from the last, so playback shows on
# screen as well as in currentTime.
SOURCES = ["-f", "lavfi", "-i", f"testsrc2=size=320x240:rate=25:duration={SECONDS}",
           "-f", "lavfi", "-i", f"sine=frequency=440:duration={SECONDS}"]
CLIPS = {
    "clip.mp4": ["-c:v", "libx264", "-profile:v", "main", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "64k",
                 "-movflags", "+faststart"],
    # VP9 at speed 8: libvpx's VP8 encoder takes far longer for the same clip.
    "clip.webm": ["-c:v", "libvpx-vp9", "-deadline", "realtime", "-speed", "8", "-b:v", "300k",
                  "-c:a", "libopus", "-b:a", "48k"],
}

PAGE = """<!DOCTYPE html>
<html lang="fr">
<head>
  <meta charset="UTF-8">
  <title>Vidéos de la visite</title>
  <style>
    html, body { margin: 0; height: 100%; background: #101010; overflow: hidden; }
    video { position: absolute; top: 180px; width: 480px; height: 360px; object-fit: fill; }
    #mp4 { left: 40px; }
    #webm { left: 580px; }
  </style>
</head>
<body>
  <video id="mp4" src="clip.mp4" autoplay muted playsinline></video>
  <video id="webm" src="clip.webm" autoplay muted playsinline></video>
  <script>
    const reports = "http://127.0.0.1:@PORT@/";
    const videos = [...document.querySelectorAll("video")];
    // A clip whose sound track cannot be decoded still plays its picture, silently: Web Audio
    // hears what each clip gives, the loudest sample of the last few milliseconds.
    const context = new AudioContext();
    const loudness = new Map(videos.map((video) => {
      const analyser = context.createAnalyser();
      context.createMediaElementSource(video).connect(analyser).connect(context.destination);
      const samples = new Float32Array(analyser.fftSize);
      return [video, () => {
        analyser.getFloatTimeDomainData(samples);
        return samples.reduce((loudest, x) => Math.max(loudest, Math.abs(x)), 0);
      }];
    }));
    // Sound waits for a gesture, as the autoplay policy wants: the test clicks the page.
    document.addEventListener("click", () => {
      context.resume();
      for (const video of videos) video.muted = false;
    });
    function report(video) {
      const error = video.error;
      const query = "t=" + video.currentTime.toFixed(2) + "&error=" + (error ? error.code : 0) +
          "&ready=" + video.readyState + "&paused=" + (video.paused ? 1 : 0) +
          "&ended=" + (video.ended ? 1 : 0) + "&frames=" + video.getVideoPlaybackQuality().totalVideoFrames +
          "&muted=" + (video.muted ? 1 : 0) + "&level=" + loudness.get(video)().toFixed(3) +
          "&message=" + encodeURIComponent(error ? error.message : "");
      fetch(reports + video.id + "?" + query, { mode: "no-cors", cache: "no-store" }).catch(() => {});
    }
    for (const video of videos) video.addEventListener("error", () => report(video));
    setInterval(() => videos.forEach(report), 250);
  </script>
</body>
</html>
"""


def main():
    ffmpeg, output, port = sys.argv[1], Path(sys.argv[2]), int(sys.argv[3])
    with tempfile.TemporaryDirectory() as scratch, zipfile.ZipFile(output, "w") as package:
        package.writestr("project.json", '{"name": "Vidéos"}')
        package.writestr("web/videos/index.html", PAGE.replace("@PORT@", str(port)))
        for name, codecs in CLIPS.items():
            clip = Path(scratch) / name
            subprocess.run([ffmpeg, "-hide_banner", "-loglevel", "error", "-y", *SOURCES, *codecs, "-shortest",
                            str(clip)], check=True)
            package.write(clip, "web/videos/" + name)


if __name__ == "__main__":
    main()
