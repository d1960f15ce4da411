import { useCallback, useEffect, useRef, useState } from 'react';
import type { DataSource } from '../records';
import { dataSourceKey, parseTextSize, readStored, storedDataSource, textSizeKey, writeStored } from '../storage';
import { textSizePixels, textSizeStatusText, type TextSize } from '../textSize';
import { cssPixels } from '../format';

export function useDataSource() {
  const [dataSource, setDataSource] = useState<DataSource>(storedDataSource);
  useEffect(() => writeStored(dataSourceKey, dataSource), [dataSource]);
  return [dataSource, setDataSource] as const;
}

export function useTextSize() {
  const [textSize, setTextSizeValue] = useState<TextSize>(() => parseTextSize(readStored(textSizeKey)));
  const [textSizeStatus, setTextSizeStatus] = useState('');
  const clearTimer = useRef<number | undefined>(undefined);

  useEffect(() => {
    document.documentElement.style.setProperty('--base-font-size', cssPixels(textSizePixels[textSize]));
    writeStored(textSizeKey, textSize);
  }, [textSize]);

  useEffect(() => () => window.clearTimeout(clearTimer.current), []);

  /** The Appearance setting: applies the size and confirms it for two seconds. */
  const setTextSize = useCallback((size: TextSize) => {
    setTextSizeValue(size);
    setTextSizeStatus(textSizeStatusText(size));
    window.clearTimeout(clearTimer.current);
    clearTimer.current = window.setTimeout(() => setTextSizeStatus(''), 2000);
  }, []);

  return { textSize, textSizeStatus, setTextSize };
}
