// The control library's components that the page uses, installed one by one:
// the whole library would make a bundle several times larger to parse and
// run at every start. Their styles are imported beside the mount in main.js.
import { ElButton, ElIcon, ElInput, ElInputNumber, ElTable, ElTableColumn, ElTag } from 'element-plus'

export const controls = [ElButton, ElIcon, ElInput, ElInputNumber, ElTable, ElTableColumn, ElTag]
