import { inflateSync } from 'node:zlib';
import { expect, type Locator } from '@playwright/test';

// Reads what was painted: a screenshot's PNG decoded into RGB pixels, so a
// test can tell a drawn line from a declared but clipped one.

export interface Pixels {
  width: number;
  height: number;
  at(x: number, y: number): [number, number, number];
}

/** Decodes the 8-bit, non-interlaced RGB or RGBA PNG files the browser writes. */
export function decodePng(png: Buffer): Pixels {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data: Buffer[] = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('ascii', offset + 4, offset + 8);
    const body = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [depth, colour, , , interlace] = [body[8], body[9], body[10], body[11], body[12]];
      if (depth !== 8 || interlace !== 0 || (colour !== 2 && colour !== 6)) throw new Error('unsupported PNG form');
      channels = colour === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; i++) {
      const x = raw[y * (stride + 1) + 1 + i]!;
      const a = i >= channels ? out[y * stride + i - channels]! : 0;
      const b = y > 0 ? out[(y - 1) * stride + i]! : 0;
      const c = i >= channels && y > 0 ? out[(y - 1) * stride + i - channels]! : 0;
      let v = x;
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + i] = v & 0xff;
    }
  }
  return {
    width,
    height,
    at: (x, y) => {
      const i = y * stride + x * channels;
      return [out[i]!, out[i + 1]!, out[i + 2]!];
    },
  };
}

/** Whether a pixel is within `tolerance` of a colour written "#rrggbb" in every channel. */
export function near([r, g, b]: [number, number, number], hex: string, tolerance = 24): boolean {
  const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return Math.abs(r - want[0]!) <= tolerance && Math.abs(g - want[1]!) <= tolerance && Math.abs(b - want[2]!) <= tolerance;
}

// As long as an expectation waits on a loaded machine.
const stillWithinMs = 15_000;

/**
 * Waits until the chart on `canvas` has drawn and stands still: for a few
 * frames in a row it has not drawn again and its box has neither moved nor
 * changed size (a chart redraws for a new size a frame or two after it).
 */
export async function chartDrawn(canvas: Locator): Promise<void> {
  await expect(canvas, 'the chart has not drawn').toHaveAttribute('data-drawn', /^\d+$/);
  await canvas.evaluate(
    (el, limitMs) =>
      new Promise<void>((resolve, reject) => {
        const state = () => {
          const box = (el.parentElement ?? el).getBoundingClientRect();
          return [el.dataset.drawn, box.x, box.y, box.width, box.height].join(' ');
        };
        const until = performance.now() + limitMs;
        let last = state();
        let still = 0;
        const frame = () => {
          const now = state();
          still = now === last ? still + 1 : 0;
          last = now;
          if (still >= 3) resolve();
          else if (performance.now() > until) reject(new Error(`the chart kept drawing or moving for ${limitMs} ms: ${now}`));
          else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
    stillWithinMs,
  );
}
