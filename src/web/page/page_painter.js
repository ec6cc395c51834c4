// How the page puts the program's picture into its canvas: a painter with
// size(picture, layout), the canvas's size in pixels for it,
// paint(picture, fromRow, toRow, fromColumn, toColumn) for the box that
// changed (some put whole rows, or all of it) and, for some,
// place(picture, layout) when the picture moves. Pictures are the
// program's RGBA bytes at p.rgba in its memory (HEAPU8).
//
// pagePainter(canvas, restored) chooses one; `restored` is called when a
// graphics card that was reset has taken everything anew, so that the
// picture is drawn again.
'use strict';

// A WebGL program of two shaders, the corner of the square that every
// program of the page draws bound to attribute 0. `failed(log)`, where
// given, hears of a shader that does not compile.
function linkGlProgram(gl, vertexSource, fragmentSource, failed) {
  const compile = (type, source) => {
    const s = gl.createShader(type);
    gl.shaderSource(s, source);
    gl.compileShader(s);
    if (failed && !gl.getShaderParameter(s, gl.COMPILE_STATUS) && !gl.isContextLost()) failed(gl.getShaderInfoLog(s));
    return s;
  };
  const program = gl.createProgram();
  gl.attachShader(program, compile(gl.VERTEX_SHADER, vertexSource));
  gl.attachShader(program, compile(gl.FRAGMENT_SHADER, fragmentSource));
  gl.bindAttribLocation(program, 0, 'corner');
  gl.linkProgram(program);
  return program;
}

// A new texture, bound, sampled by nearest texel and clamped at its edges.
function nearestGlTexture(gl) {
  const t = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, t);
  for (const [name, value] of [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST],
                               [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE], [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]]) {
    gl.texParameteri(gl.TEXTURE_2D, name, value);
  }
  return t;
}

function pagePainter(canvas, restored) {
  // The canvas of the picture enlarged by whole numbers, the layout's prescale.
  const enlargedSize = (p, l) => [p.width * l.prescale[0], p.height * l.prescale[1]];
  // Whether the picture is shown larger than it is (not on a small phone).
  const shownLarger = (p, l) => l.picture[2] >= p.width && l.picture[3] >= p.height;
  const pixelatedWhereEnlarged = (p, l) => canvas.classList.toggle('pixelated', shownLarger(p, l));
  // With a graphics card, WebGL takes the picture straight from the
  // program's memory in one upload at native size and repeats its pixels
  // into a canvas enlarged by whole numbers, which the browser fits to its
  // place as it composes the page. Without one, WebGL is drawn by the
  // processor at several times the cost of the 2D canvas: the picture is
  // then put into a canvas of its own size, which the browser scales
  // (window.orbDraw = 'webgl' | 'native' | 'screen' | 'enlarged' chooses,
  // for tests and measurements).
  function webglPainter() {
    const probe = document.createElement('canvas').getContext('webgl', { failIfMajorPerformanceCaveat: true });
    const info = probe && probe.getExtension('WEBGL_debug_renderer_info');
    const renderer = info ? String(probe.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    if (probe) probe.getExtension('WEBGL_lose_context')?.loseContext();
    const asked = window.orbDraw || window.orbWebGL;
    if (asked !== 'webgl' && asked !== 'always' &&
        (asked || !probe || /SwiftShader|llvmpipe|softpipe|Software/i.test(renderer))) return null;
    // Asked for (tests, measurements), its pictures can be read back.
    const gl = canvas.getContext('webgl', { alpha: false, antialias: false, depth: false, stencil: false,
                                            preserveDrawingBuffer: asked === 'webgl' });
    if (!gl) return null;
    let width = 0, height = 0, program = null;
    setUp();
    // A graphics card that was reset takes everything anew, and the picture
    // is drawn again.
    canvas.addEventListener('webglcontextlost', (e) => e.preventDefault());
    canvas.addEventListener('webglcontextrestored', () => {
      setUp();
      restored();
    });
    return {
      name: 'webgl', gl,
      size: enlargedSize,
      upload(p, from, to) {
        if (p.width !== width || p.height !== height) {
          width = p.width;
          height = p.height;
          const pixels = HEAPU8.subarray(p.rgba, p.rgba + p.width * p.height * 4);
          gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        } else if (to > from) {
          const rows = HEAPU8.subarray(p.rgba + from * width * 4, p.rgba + to * width * 4);
          gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, from, width, to - from, gl.RGBA, gl.UNSIGNED_BYTE, rows);
        }
      },
      paint(p, from, to) {
        this.upload(p, from, to);
        gl.useProgram(program);  // the CRT look has its own
        gl.viewport(0, 0, canvas.width, canvas.height);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      },
    };

    function setUp() {
      width = height = 0;
      // Full precision where there is one: a 720-pixel row needs more than
      // half floats to hit each pixel's middle.
      program = linkGlProgram(gl, `attribute vec2 corner; varying vec2 at;
        void main() { at = vec2(corner.x + 1.0, 1.0 - corner.y) * 0.5; gl_Position = vec4(corner, 0.0, 1.0); }`,
                              `#ifdef GL_FRAGMENT_PRECISION_HIGH
        precision highp float;
        #else
        precision mediump float;
        #endif
        uniform sampler2D picture; varying vec2 at;
        void main() { gl_FragColor = texture2D(picture, at); }`);
      gl.useProgram(program);
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
      const corner = gl.getAttribLocation(program, 'corner');
      gl.enableVertexAttribArray(corner);
      gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);
      nearestGlTexture(gl);
    }
  }
  // The ImageData over each picture slot in the program's memory (and the
  // screen painter's enlarged picture), made once: a new one per picture
  // is garbage for the collector.
  let imageHeap = null;
  const images = new Map();
  function imageAt(p) {
    if (imageHeap !== HEAPU8.buffer) {
      imageHeap = HEAPU8.buffer;
      images.clear();
    }
    let image = images.get(p.rgba);
    if (!image || image.width !== p.width || image.height !== p.height) {
      image = new ImageData(new Uint8ClampedArray(imageHeap, p.rgba, p.width * p.height * 4), p.width, p.height);
      images.set(p.rgba, image);
    }
    return image;
  }
  // The native picture enlarged by whole numbers (nearest neighbour) into
  // the canvas, which the browser fits with linear filtering: every pixel
  // the same size, the edges between them a little soft.
  function enlargedPainter() {
    const native = document.createElement('canvas');
    const nativeContext = native.getContext('2d', { alpha: false });
    const enlarged = canvas.getContext('2d', { alpha: false });
    return {
      name: 'enlarged',
      size: enlargedSize,
      paint(p) {
        if (native.width !== p.width || native.height !== p.height) {
          native.width = p.width;
          native.height = p.height;
        }
        nativeContext.putImageData(imageAt(p), 0, 0);
        enlarged.imageSmoothingEnabled = false;
        enlarged.drawImage(native, 0, 0, canvas.width, canvas.height);
      },
    };
  }
  // The native picture as it is, scaled by the browser as it composes the
  // page, with nearest neighbour: one copy of the picture a frame, sharp
  // edges, but at a scale that is no whole number some rows and columns
  // come out a screen pixel wider than others. Made smaller than it is (a
  // phone), it is filtered instead: nearest neighbour would leave pixels
  // out.
  function nativePainter() {
    const context = canvas.getContext('2d', { alpha: false });
    return {
      name: 'native',
      size: (p) => [p.width, p.height],
      paint(p, from, to, left = 0, right = p.width) {
        if (to > from && right > left) context.putImageData(imageAt(p), 0, 0, left, from, right - left, to - from);
      },
      place: pixelatedWhereEnlarged,
    };
  }
  // The same pixels, enlarged by the program to the picture's size on
  // screen (nearest neighbour, in the browser's vector instructions) into a
  // canvas of that size, which the browser composes without scaling. Its
  // compositor, which draws every display frame the picture changes on,
  // then copies the picture instead of scaling it, a third of the work; but
  // the page enlarges it and hands the compositor a picture five times the
  // size, which costs the page as much as the compositor saves, on the
  // thread that runs the show. Made smaller than it is, the picture goes to
  // the browser as it is, filtered.
  function screenPainter() {
    const native = nativePainter();
    const context = canvas.getContext('2d', { alpha: false });
    // The enlarged picture, in the program's memory.
    const enlarged = { rgba: 0, width: 0, height: 0 };
    return {
      name: 'screen',
      size: (p, l) => (shownLarger(p, l) ? l.picture.slice(2) : native.size(p)),
      paint(p, from, to, left, right) {
        const width = canvas.width, height = canvas.height;
        if (width === p.width && height === p.height) return native.paint(p, from, to, left, right);
        if (enlarged.width !== width || enlarged.height !== height) {
          if (enlarged.rgba) Module._free(enlarged.rgba);
          Object.assign(enlarged, { rgba: Module._malloc(width * height * 4), width, height });
        }
        const rows = Module._orb_enlarge_picture(p.rgba, p.width, p.height, from, to, width, height, enlarged.rgba);
        const first = rows & 0xFFFF, end = rows >>> 16;
        if (rows >= 0 && end > first) context.putImageData(imageAt(enlarged), 0, 0, 0, first, width, end - first);
      },
      place: pixelatedWhereEnlarged,
    };
  }
  const choices = { native: nativePainter, enlarged: enlargedPainter, screen: screenPainter };
  return webglPainter() || (choices[window.orbDraw] || nativePainter)();
}
