// The P5 formation chart: a fixed grid of digits coloured in concentric frames.

export const ZHENFA_ROWS = 18
export const ZHENFA_COLS = 14

export const zhenfaPalette = [
  '#ffcccc', '#ffe0b2', '#fff9c4', '#dcedc8', '#b2ebf2', '#d1c4e9', '#f8bbd0', '#e0e0e0',
]

const DIGIT_ROWS = [
  '83736177442283',
  '51220619764051',
  '25472384973425',
  '24165934519324',
  '12058867488612',
  '43740930340543',
  '85924578420785',
  '70069649989770',
  '06407583862306',
  '83071726094683',
  '21118065561421',
  '64042116351364',
  '89000273534389',
  '85028301897585',
  '17442784860717',
  '68928154279168',
  '83736177442282',
  '51220619764053',
]

export const zhenfaDigits = DIGIT_ROWS.join('').split('').map(Number)

// Distance of a cell from the nearest edge of the grid.
export function zhenfaRing(r, c) {
  return Math.min(r, c, ZHENFA_ROWS - 1 - r, ZHENFA_COLS - 1 - c)
}

export function zhenfaCell(r, c) {
  return {
    digit: zhenfaDigits[r * ZHENFA_COLS + c],
    color: zhenfaPalette[zhenfaRing(r, c) % zhenfaPalette.length],
  }
}

// Rebuilds the grid inside `table` from scratch.
export function fillZhenfaMatrix(table) {
  table.replaceChildren()
  const doc = table.ownerDocument
  for (let r = 0; r < ZHENFA_ROWS; r++) {
    const row = doc.createElement('tr')
    for (let c = 0; c < ZHENFA_COLS; c++) {
      const { digit, color } = zhenfaCell(r, c)
      const cell = doc.createElement('td')
      cell.textContent = String(digit)
      Object.assign(cell.style, {
        background: color,
        width: '100%',
        height: '40px',
        textAlign: 'center',
        verticalAlign: 'middle',
        fontSize: '16px',
        border: '1px solid #000',
      })
      row.appendChild(cell)
    }
    table.appendChild(row)
  }
}
